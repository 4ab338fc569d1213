/*
 * Implements icon buttons, icon toggles, tree expanders and the tabs of a button bar. An icon
 * button derives its picture and colour at draw time from the state data on its widget, if there
 * is any. A tab stores no state of its own: it is chosen when the bar's value equals its position
 * among the bar's children, and activating it writes that value and then broadcasts from the bar.
 */
#include "folvane/widgets/popup_controls.h"

#include <algorithm>

#include "folvane/object/implementations.h"
#include "folvane/object/observer.h"
#include "folvane/widgets/resource.h"

using qynui::Painter;

namespace {

class IconButtonNode final : public qynui::UI_Node {
 public:
  // The ink depends on hovering, so each change needs a repaint.
  void UI_HoverChanged(bool) override { UI_Invalidate(); }

  std::vector<std::string> UI_Describe() const override {
    const Ref view = Query<CFVIconSuiteButtonView>(GetWidgetFromUI_Node(*this));
    // Toggles and expanders carry state data and read "on" or "off"; a plain icon button has none
    // and is described by its picture.
    if (const Ref state = Query<ITriStateControlData>(view)) return {state->IsSelected() ? "on" : "off"};
    return {std::string(view->GetPicture())};
  }
};

class TreeExpanderView final : public CFVIconSuiteButtonView {
 public:
  using CFVIconSuiteButtonView::CFVIconSuiteButtonView;

  std::string_view GetPicture() const override {
    // Needs the state data, which the expander's boss inherits from the icon toggle.
    return Query<ITriStateControlData>(this)->IsSelected() ? "chevron-down" : "chevron-right";
  }

 private:
  // The chevron already shows the state; returning false keeps an open expander out of the accent
  // colour.
  bool IsOn() const override { return false; }
};

class Tab final : public qynui::UI_Button {
 public:
  Tab() { SetWantsKeyboardFocus(false); }

  void UI_Draw(Painter& painter) override {
    constexpr KvReal kLineWidth = 2;
    constexpr KvReal kLineInset = 8;
    const KvRect bounds = UI_GetBounds();
    const KvColor ink = IsChosen() || UI_IsHovered() ? theme::kText : theme::kTextMuted;
    painter.DrawText(GetText(), bounds, {.color = ink, .bold = IsChosen(), .align = qynui::Align::kCenter});
    // On a tab 80 wide and 28 high the line runs from 8 to 72 across and from 26 to 28 down.
    if (IsChosen())
      painter.FillRect({kLineInset, bounds.bottom - kLineWidth, bounds.right - kLineInset, bounds.bottom},
                       theme::kAccent);
  }

  std::vector<std::string> UI_Describe() const override { return {IsChosen() ? "on" : "off"}; }

 private:
  // A tab must be a direct child of a button bar; with another kind of parent the cast throws
  // std::bad_cast.
  qynui::UI_ButtonBar& Bar() const { return dynamic_cast<qynui::UI_ButtonBar&>(*UI_GetParent()); }
  bool IsChosen() const { return Bar().GetValue() == Number(); }

  // Positions count from 1, so a bar value of 0 leaves every tab unchosen. All children of the bar
  // count, so inserting one shifts the numbers after it.
  int Number() const {
    const auto tabs = Bar().UI_GetChildren();
    return std::ranges::find(tabs, this, &qynui::NodePtr::get) - tabs.begin() + 1;
  }

  void Activate() override {
    // Activating the chosen tab again sends no message.
    if (IsChosen()) return;
    // Set before the broadcast, so observers that read the bar find the new number.
    Bar().SetValue(Number());
    Broadcast(GetWidgetFromUI_Node(Bar()), kButtonBarChangedMsg, kButtonBarProtocol);
  }
};

struct TabView final : QYButtonView {
  explicit TabView(IKvUnknown* boss) : QYButtonView(boss, std::make_shared<Tab>()) {}
};

using ButtonBarView = QYHostedWidgetView<qynui::UI_ButtonBar>;
using FocuslessEventHandler = NoFocusEventHandler<QYControlEventHandler>;

constexpr ImplementationID kCFVIconSuiteButtonViewImpl = NamedID("CFVIconSuiteButtonView");
constexpr ImplementationID kTreeExpanderViewImpl = NamedID("TreeExpanderView");
constexpr ImplementationID kTabViewImpl = NamedID("TabView");
constexpr ImplementationID kButtonBarViewImpl = NamedID("ButtonBarView");

HOST_PERSISTENT_IMPLEMENTATION(CFVIconSuiteButtonView);
HOST_PERSISTENT_IMPLEMENTATION(TreeExpanderView);
HOST_PERSISTENT_IMPLEMENTATION(TabView);
HOST_PERSISTENT_IMPLEMENTATION(ButtonBarView);
HOST_IMPLEMENTATION(FocuslessEventHandler);

const BossTable kBosses{
    {.id = kIconButtonWidgetBoss,
     .parent = kBaseWidgetBoss,
     .with = {{IControlView::kIID, kCFVIconSuiteButtonViewImpl}}},
    {.id = kIconToggleWidgetBoss,
     .parent = kIconButtonWidgetBoss,
     .with = {{ITriStateControlData::kIID, kCTriStateControlDataImpl},
              {IBooleanControlData::kIID, kCBooleanControlDataImpl}}},
    {.id = kTreeExpanderWidgetBoss,
     .parent = kIconToggleWidgetBoss,
     .with = {{IControlView::kIID, kTreeExpanderViewImpl}}},
    {.id = kTabWidgetBoss, .parent = kButtonWidgetBoss, .with = {{IControlView::kIID, kTabViewImpl}}},
    {.id = kButtonBarWidgetBoss, .parent = kPanelWidgetBoss, .with = {{IControlView::kIID, kButtonBarViewImpl}}},
};

}  // namespace

CFVIconSuiteButtonView::CFVIconSuiteButtonView(IKvUnknown* boss)
    : QYControlView(boss, std::make_shared<IconButtonNode>()) {}

bool CFVIconSuiteButtonView::IsOn() const {
  const Ref state = Query<ITriStateControlData>(this);
  // A plain icon button has no state data and counts as off.
  return state && state->IsSelected();
}

void CFVIconSuiteButtonView::QY_Draw(Painter& painter) const {
  const qynui::UI_Node& node = Get_UI_Node();
  // The order sets the priority: a disabled toggle that is on looks disabled, and one that is on
  // keeps its accent while hovered.
  const KvColor ink = node.UI_IsDisabled()  ? theme::kTextDisabled
                      : IsOn()              ? theme::kAccent
                      : node.UI_IsHovered() ? theme::kText
                                            : theme::kTextMuted;
  if (const std::string_view picture = GetPicture(); !picture.empty()) painter.DrawIcon(picture, GetBounds(), ink);
}
