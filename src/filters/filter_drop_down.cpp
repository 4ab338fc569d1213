#include "active_filters.h"
#include "filter_flyout.h"
#include "folvane/fontmenu/velloc_utils.h"
#include "folvane/widgets/views.h"
#include "fontmenu/font_menu_utils.h"
#include "plugin/factory.h"

namespace {

using namespace qynui;

/// Looks pressed while its flyout is open or any of the flyout's filters is active.
class FilterButton final : public UI_PopupListBox {
 public:
  bool IsOpen() const {
    const auto window = flyout.lock();
    return window && window->IsOpen();
  }

  void UI_Draw(Painter& painter) override {
    const bool on = IsOn();
    if (on || (UI_IsHovered() && !UI_IsDisabled()))
      painter.FillRect(UI_GetBounds(), on ? theme::kHighlight : theme::kHovered, theme::kCornerRadius);
    painter.DrawIcon("S_FilterDropDown_24x16_N", UI_GetBounds(), Ink(on ? theme::kAccent : theme::kTextMuted));
  }

  std::vector<std::string> UI_Describe() const override { return {IsOn() ? "on" : "off"}; }

  std::weak_ptr<UI_Window> flyout;

 private:
  bool IsOn() const { return IsOpen() || std::ranges::any_of(GetActiveFilterList(), FilterFlyout::Offers); }
};

/// The keyboard stays with the search text while it is open, except for Escape.
class FlyoutWindow final : public UI_Window {
 public:
  FlyoutWindow() { SetTakesFocus(false); }

  bool UI_DoPreKeyboardEvent(const KeyEvent& event) override {
    if (event.key == Key::kEscape) Close();
    return event.key == Key::kEscape;
  }
};

/// The "Filters" button of the font popup: a drop-down that opens a flyout in place of a list.
class DropDownInPopupListView final : public QYDropDownListView {
 public:
  explicit DropDownInPopupListView(IKvUnknown* boss) : QYDropDownListView(boss) {
    Set_UI_Node(button_);
    button_->SetWantsKeyboardFocus(false);
    button_->NotifyWhenChanged([this] { OpenList(); });
  }
  ~DropDownInPopupListView() override { CloseList(); }

  bool IsListOpen() const override { return button_->IsOpen(); }

  void OpenList() override {
    if (IsListOpen()) return;
    const auto window = std::make_shared<FlyoutWindow>();
    const KvPoint size = BuildFlyout(*window);
    window->NotifyWhenClosed([button = button_] { button->UI_Invalidate(); });
    window->Open(UI_Window::PlaceNear(button_->UI_GetGlobalRect(), size));
    button_->flyout = window;
    Invalidate();
  }

  void CloseList() override {
    if (const auto window = button_->flyout.lock()) window->Close();
  }

 private:
  /// Answers the size of what it put into the container.
  KvPoint BuildFlyout(UI_Node& container) const {
    const auto flyout = std::make_shared<FilterFlyout>(QueryFromOwner<IFontFilterManager>(this));
    flyout->UI_SetNodeID("filter-flyout");
    container.UI_AddChild(flyout);
    IVellocUtils::Get()->LogAnalytics("Filters", "PopupOpened");
    return flyout->UI_GetBounds().Size();
  }

  const std::shared_ptr<FilterButton> button_ = std::make_shared<FilterButton>();
};
PERSISTENT_IMPLEMENTATION(DropDownInPopupListView);

}  // namespace
