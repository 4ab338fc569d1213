// The prompt that points to the Explore tab, and the filter band's button, which is drawn alike.

#include "../popup/font_flyout.h"
#include "folvane/widgets/views.h"
#include "plugin/factory.h"

using qynui::Painter;

namespace {

constexpr KvColor kOnAccent = theme::kField;
constexpr KvReal kPenWidth = 2;

/// The focus stays in the menu's box.
class PopupButton : public qynui::UI_Button {
 public:
  PopupButton() { SetWantsKeyboardFocus(false); }
};

// Serves two widgets and tells them apart by widget ID on each draw: `kCallToActionWidgetID` gets
// the pill with its own text, and the other gets a right-aligned text link whose wording follows
// the active filters.
class CallToActionButton final : public PopupButton {
 public:
  void UI_Draw(Painter& painter) override {
    if (IsCallToAction()) return DrawPill(painter);
    const KvColor ink = UI_IsHovered() ? theme::kAccentPressed : theme::kAccent;
    painter.DrawText(Label(), UI_GetBounds(), {.color = ink, .align = qynui::Align::kRight});
    // The chevron goes with the Back label only. It tests the same filter as `Label`, so the two
    // must change together.
    if (IsActive(FilterID::kSimilar)) DrawBackChevron(painter, ink);
  }

  std::vector<std::string> UI_Describe() const override { return {Label().Translated().Utf8()}; }

 private:
  // Needs a node that already belongs to a widget, since the answer is used at once.
  bool IsCallToAction() const { return GetWidgetFromUI_Node(*this)->GetWidgetID() == kCallToActionWidgetID; }

  // Worked out afresh on each call, so a changed filter shows at the next drawing without anyone
  // setting the text.
  KvString Label() const {
    if (IsCallToAction()) return GetText();
    return IsActive(FilterID::kSimilar) ? "BackButtonStr"_key : "Clear All"_key;
  }

  /// Its two colours change places under the pointer.
  void DrawPill(Painter& painter) const {
    const KvRect bounds = UI_GetBounds();
    const KvReal radius = bounds.Height() / 2;
    UI_IsHovered() ? painter.FillRect(bounds, kOnAccent, radius) : painter.StrokeRect(bounds, kOnAccent, radius);
    painter.DrawText(Label(), bounds,
                     {.color = UI_IsHovered() ? theme::kAccent : kOnAccent, .align = qynui::Align::kCenter});
  }

  void DrawBackChevron(Painter& painter, KvColor ink) const {
    constexpr KvReal kArm = 4;
    constexpr KvReal kDistanceFromText = 10;
    // The text is right-aligned, so its left edge is the right bound less its measured width. With
    // a right bound of 200 and a text 60 wide, the text starts at 140, the tip is at 130 and the
    // arms reach back to 134.
    const KvPoint tip{UI_GetBounds().right - qynui::MeasureText(Label()) - kDistanceFromText,
                      UI_GetBounds().Center().y};
    painter.DrawLine(tip, tip + KvPoint{kArm, -kArm}, ink, kPenWidth);
    painter.DrawLine(tip, tip + KvPoint{kArm, kArm}, ink, kPenWidth);
  }
};

class RemoveCross final : public PopupButton {
 public:
  void UI_Draw(Painter& painter) override {
    constexpr KvPoint kCrossSize{8, 8};
    const KvRect cross = UI_GetBounds().Centered(kCrossSize);
    painter.DrawLine({cross.left, cross.top}, {cross.right, cross.bottom}, kOnAccent, kPenWidth);
    painter.DrawLine({cross.left, cross.bottom}, {cross.right, cross.top}, kOnAccent, kPenWidth);
  }
};

template <class Node>
struct ButtonViewWith final : QYButtonView {
  explicit ButtonViewWith(IKvUnknown* boss) : QYButtonView(boss, std::make_shared<Node>()) {}
};

using VFBOnboardingCTAButtonWidgetView = ButtonViewWith<CallToActionButton>;
using RemoveOnboardingWidgetView = ButtonViewWith<RemoveCross>;
PERSISTENT_IMPLEMENTATION(VFBOnboardingCTAButtonWidgetView);
PERSISTENT_IMPLEMENTATION(RemoveOnboardingWidgetView);

// Turns the button's own change to true into one call of `Pressed`; other changes are passed over.
// Derived classes only say what a press does.
class ButtonObserver : public CObserver {
 public:
  using CObserver::CObserver;

  void AutoAttach() final { Observe(this, IBooleanControlData::kIID); }

  void Update(const Notification& notification) final {
    if (notification.change == kTrueStateMsg) Pressed();
  }

 private:
  virtual void Pressed() = 0;
};

class VFBCallToActionButtonObserver final : public ButtonObserver {
 public:
  using ButtonObserver::ButtonObserver;

 private:
  void Pressed() override {
    const Ref filters = QueryFromOwner<IFontFilterManager>(this);
    const WidgetID pressed = Query<IControlView>(this)->GetWidgetID();
    // Names the filter of the tab that is showing, so clearing does not move the user to the other
    // tab.
    if (pressed == kClearFiltersWidgetID)
      return filters->AddFilter(IsExploring() ? FilterID::kExploreTab : FilterID::kFindTab, /*exclusive=*/true);
    if (pressed != kCallToActionWidgetID) return;

    {
      // An empty pair: the rows are filled anew before the layout, in the height that the preferences ask for.
      const FontPopupChange change(QueryDropDown(this));
    }
    // Has to stay after the block: `change` is destroyed at its closing brace, and only then are
    // the rows ready to be laid out.
    FontFlyout::Of(this)->UpdateLayout();
    // Only the tab changes: an active similar-fonts filter stays and goes on to the cloud fonts like the reference.
    filters->RemoveFilter(FilterID::kExploreTab);
    // From either tab the four calls end alike, with the Explore filter added last and the Find
    // filter removed.
    filters->AddFilter(FilterID::kFindTab);
    filters->RemoveFilter(FilterID::kFindTab);
    filters->AddFilter(FilterID::kExploreTab);
    QuerySession<IAnalytics>()->Log({"VFB", "Onboarding", "actionButtonClicked"});
  }
};
IMPLEMENTATION(VFBCallToActionButtonObserver);

class RemoveOnboardingButtonObserver final : public ButtonObserver {
 public:
  using ButtonObserver::ButtonObserver;

 private:
  void Pressed() override {
    // Set before the layout, so that the layout already finds the prompt dismissed. The flag is
    // kept with the session's data and not in this button.
    QuerySession<FolvaneSessionDataManager>()->Set(kPromptRemovedKey, true);
    FontFlyout::Of(this)->LayOutContent();
  }
};
IMPLEMENTATION(RemoveOnboardingButtonObserver);

}  // namespace
