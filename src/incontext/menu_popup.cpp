/*
 * Opens the OpenType menu in its popup and handles the mouse and keys while it is up. The popup of
 * a frame fills its menu as soon as the observer attaches. The popup of selected text first shows
 * an icon, whose press broadcasts a request that the observer answers by filling the menu. Either
 * way the items come from the story's preview data and go into the model on the tree. The event
 * handlers then find the visible tree again for each event, move its selection or toggle a
 * checkbox, and close the popup for input that is not meant for the menu.
 */
#include "analytics.h"
#include "folvane/incontext/highlight_data.h"
#include "folvane/incontext/popup.h"
#include "folvane/object/observer.h"
#include "menu_model.h"
#include "os/clock.h"
#include "plugin/factory.h"

namespace {

using qynui::Key;
using qynui::KeyEvent;
using qynui::MouseEvent;
using Trigger = IOpenTypeFeatureHLData::Trigger;

void LogOpening(std::chrono::duration<double> time, std::size_t itemCount, Trigger trigger) {
  constexpr int kDecimals = 6;
  LogOnContextUI("OTPanel", "OTPanel");
  LogOnContextUI("OTPanelTimeTaken", StringUtils::FormatFixed(time.count(), kDecimals).Utf8());
  LogOnContextUI("OTPanelNumberOfProperties", std::to_string(itemCount));
  LogOnContextUI("OTPanelTrigger",
                 trigger == Trigger::kTextSelection ? "TextSelectionAdornment" : "TextFrameAdornment");
}

// Shows either the rows or the notice that there are no features. The notice leaves the model
// empty and gives the panel an empty frame.
void FillMenu(IOpenTypeContextMenuModel& model, IControlView& panel, std::span<const OpenTypePreviewItem> items) {
  panel.Show();
  if (items.empty()) {
    RelatedWidget(panel, kNoOpenTypeFeaturesWidgetID)->Show();
    return panel.SetFrame({});
  }
  // The model is filled before anything else: the frame height uses its count, and the tree's
  // adapter reads the rows from it when the root changes.
  model.SetItems(items);
  // The panel is exactly as high as its rows: 3 items give 3 * 58 = 174.
  panel.SetFrame({0, 0, kOpenTypeMenuWidth, kOpenTypeMenuRowHeight * model.GetItemCount()});
  const Ref tree = Query<IControlView>(model);
  tree->Show();
  Query<ITreeViewMgr>(tree)->ChangeRoot();
  tree->Get_UI_Node().UI_GainKeyboardFocus();
}

/// Once for each popup: the rows do not follow the changes that they make.
void ShowOpenTypeMenu(IWindow& popup) {
  const Ref model = FindWidget<IOpenTypeContextMenuModel>(popup, kOpenTypeTreeWidgetID);
  // Rows in the model mean that the menu has been filled already. As `SetItems` appends, a second
  // filling would list every feature twice.
  if (!model || model->GetItemCount() > 0) return;

  const Ref selection = QuerySelection<ITextSelection>();
  // A mere insertion point is of the text kind too, but its range is empty, so it does not count
  // as selected text.
  const bool onText = selection->GetKind() == ITextSelection::Kind::kText && !selection->GetRange().IsEmpty();
  // The story stays null for an insertion point and for any kind of selection other than text or a
  // frame.
  const Ref story = onText || selection->GetKind() == ITextSelection::Kind::kFrame ? selection->QueryStory() : nullptr;
  const Ref previews = Query<IOpenTypePreviewData>(story);
  const Ref highlights = Query<IOpenTypeFeatureHLData>(story);
  if (!previews || !highlights) return popup.CloseWindow();

  highlights->SetTrigger(onText ? Trigger::kTextSelection : Trigger::kTextFrame);
  // The logged time covers just the building of the previews, not the filling of the tree or the
  // placing of the window.
  const auto start = os::UpTime();
  const auto items = previews->BuildPreviewItems();
  LogOpening(os::UpTime() - start, items.size(), highlights->GetTrigger());

  const Ref panel = FindWidget(popup, onText ? kOpenTypeSelectionPanelWidgetID : kOpenTypeFramePanelWidgetID);
  if (!panel) return;
  FillMenu(*model, *panel, items);
  // The window is placed last, once the panel inside it has its final frame.
  Query<IInContextPopup>(popup)->PlaceWindow();
}

/// The popup's tree, while it is on the screen.
Ref<ITreeViewMgr> QueryShownMenu(AnyInterface popup) {
  const Ref tree = FindWidget(popup, kOpenTypeTreeWidgetID);
  return tree && tree->Get_UI_Node().UI_IsVisible() ? Query<ITreeViewMgr>(tree) : nullptr;
}

// Does nothing when no checkbox is found, as when no row is selected. The new value is the
// opposite of `IsSelected`.
void ToggleRow(AnyInterface row) {
  if (const Ref checkbox = FindWidget<ITriStateControlData>(row, kOpenTypeCheckboxWidgetID))
    checkbox->Select(!checkbox->IsSelected());
}

void ToggleSelectedRow(ITreeViewMgr& menu) {
  ToggleRow(menu.QueryWidgetFromNode(Query<ITreeViewController>(menu)->GetSelectedItem()));
}

enum class Direction { kBackward = -1, kForward = 1 };

// Moves by one row and wraps at both ends.
void MoveMenuSelection(const ITreeViewMgr& menu, Direction direction) {
  const Ref controller = Query<ITreeViewController>(menu);
  const int count = menu.CountRows();
  if (count == 0) return;
  int row = menu.GetRowOfNode(controller->GetSelectedItem());
  // With no row selected, start from the end that the step wraps away from: forward then lands on
  // the first row, and backward on the last.
  if (row == ITreeViewMgr::kNoRow) row = direction == Direction::kForward ? count - 1 : 0;
  // Adding `count` keeps the sum from going negative. With 3 rows, backward from row 0 gives (0 -
  // 1 + 3) % 3 = 2, and forward from row 2 gives (2 + 1 + 3) % 3 = 0.
  controller->Select(menu.GetNodeAtRow((row + ToNumber(direction) + count) % count));
}

/// False for a key that means nothing to the menu, and while the popup shows none.
bool HandleMenuKey(AnyInterface popup, Key key) {
  const Ref menu = QueryShownMenu(popup);
  if (!menu) return false;
  switch (key) {
    case Key::kReturn:
    case Key::kSpace: ToggleSelectedRow(*menu); return true;
    case Key::kUp:
    case Key::kLeft: MoveMenuSelection(*menu, Direction::kBackward); return true;
    case Key::kDown:
    case Key::kRight: MoveMenuSelection(*menu, Direction::kForward); return true;
    default: return false;
  }
}

class OpentypeContextMenuObserver final : public CObserver {
 public:
  using CObserver::CObserver;

  // Watches the layout view, the text selection and the popup itself. The last of these brings the
  // request that the icon broadcasts.
  void AutoAttach() override {
    Observe(GetExecutionContextSession(), kLayoutViewIID);
    Observe(QuerySelection<ITextSelection>(), ITextSelection::kIID);
    Observe(this, kShowOpenTypeMenuIID);
    // The flag is cleared as the popup opens, so that it tells of changes made in this popup
    // alone.
    SetData<IBoolData>(this, false, kFeatureChangedIID);
    // Only the popup of selected text contains the selection panel, so its absence marks the popup
    // of a frame. That one has no icon to wait for and fills its menu at once.
    const bool isFramePopup = !FindWidget(this, kOpenTypeSelectionPanelWidgetID);
    if (isFramePopup) ShowOpenTypeMenu(*Query<IWindow>(this));
  }

  void Update(const Notification& notification) override {
    const Ref popup = Query<IWindow>(this);
    // The menu describes the selection it was opened on, so it closes when that selection changes
    // or the layout view sends a notification.
    if (notification.protocol == kLayoutViewIID || notification.change == kSelectionChangedMsg) {
      popup->CloseWindow();
    } else if (notification.protocol == kShowOpenTypeMenuIID) {
      ShowOpenTypeMenu(*popup);
    }
  }
};
IMPLEMENTATION(OpentypeContextMenuObserver);

class OpentypeContextPopupPositionHelper final : public PositioningHelper {
 public:
  using PositioningHelper::PositioningHelper;

  std::vector<PositionEnum> GetPositionOrder() const override {
    return {PositionEnum::kBelow, PositionEnum::kAbove, PositionEnum::kRight, PositionEnum::kLeft};
  }
};
IMPLEMENTATION(OpentypeContextPopupPositionHelper);

/// On the popup of a frame.
class OpentypeContextPopupOverridenEH final : public OverriddenEventHandler {
 public:
  using OverriddenEventHandler::OverriddenEventHandler;

  bool MouseMove(const MouseEvent& event) override {
    const bool inside = IsInside(event);
    // True just for the first move after the pointer leaves the popup. Moves that stay outside do
    // not clear the selection again, so a row chosen later with the keys is kept.
    if (std::exchange(wasInside_, inside) && !inside)
      FindWidget<ITreeViewController>(this, kOpenTypeTreeWidgetID)->DeselectAll();
    return false;
  }

  // Each press of a multiple click toggles the row again.
  bool LButtonDn(const MouseEvent& event) override { return HandlePress(event, Press::kPrimary); }
  bool ButtonDblClk(const MouseEvent& event) override { return HandlePress(event, Press::kPrimary); }
  bool ButtonTrplClk(const MouseEvent& event) override { return HandlePress(event, Press::kPrimary); }
  bool ButtonQuadClk(const MouseEvent& event) override { return HandlePress(event, Press::kPrimary); }
  bool ButtonQuintClk(const MouseEvent& event) override { return HandlePress(event, Press::kPrimary); }

  bool RButtonDn(const MouseEvent& event) override { return HandlePress(event, Press::kOther); }
  bool MButtonDn(const MouseEvent& event) override { return HandlePress(event, Press::kOther); }
  bool MouseWheel(const MouseEvent& event) override { return HandlePress(event, Press::kOther); }

  /// The menu's own keys leave the popup open, even while it shows no rows.
  bool KeyDown(const KeyEvent& event) override {
    switch (event.key) {
      case Key::kReturn:
      // The result is ignored: these two keys are used up even when there is no menu to toggle.
      // The arrow keys below are used up only when rows are shown.
      case Key::kSpace: HandleMenuKey(this, event.key); return true;
      case Key::kUp:
      case Key::kLeft:
      case Key::kDown:
      case Key::kRight: return HandleMenuKey(this, event.key);
      default: return OverriddenEventHandler::KeyDown(event);
    }
  }

 private:
  enum class Press { kPrimary, kOther };

  /// Outside the menu any press closes the popup and goes on. Inside only a primary one is used, to toggle.
  bool HandlePress(const MouseEvent& event, Press press) {
    const Ref menu = MenuUnderOrClose(event);
    if (!menu || press == Press::kOther) return false;
    // Toggles the row selected in the tree, as Return and Space do. The position of the press
    // decides only whether it falls inside.
    ToggleSelectedRow(*menu);
    return true;
  }

  // Returns the tree for a press inside the popup while rows are shown. Otherwise it closes the
  // popup and returns null, so a caller that gets null must not go on to use the menu.
  Ref<ITreeViewMgr> MenuUnderOrClose(const MouseEvent& event) {
    const Ref menu = IsInside(event) ? QueryShownMenu(this) : nullptr;
    if (!menu) HideAndCloseDialog();
    return menu;
  }

  bool wasInside_ = false;
};
IMPLEMENTATION(OpentypeContextPopupOverridenEH);

/// On the popup of selected text. A key that closes it goes on to the text.
class OpenTypeTextSelectionWidgetEH final : public OverriddenEventHandler {
 public:
  using OverriddenEventHandler::OverriddenEventHandler;

  bool KeyDown(const KeyEvent& event) override {
    return HandleMenuKey(this, event.key) || OverriddenEventHandler::KeyDown(event);
  }

  // While rows are shown, key commands are swallowed so that they do not reach the text behind the
  // menu. Before that, with just the icon up, the popup closes and the command is left unhandled.
  bool KeyCmd(const KeyEvent&) override {
    if (QueryShownMenu(this)) return true;
    HideAndCloseDialog();
    return false;
  }

  bool MouseWheel(const MouseEvent& event) override {
    return IsInside(event) || OverriddenEventHandler::MouseWheel(event);
  }

  // Closes the popup of alternates as well, when the in-context interface is available, so that
  // neither stays behind.
  void Suspend() override {
    HideAndCloseDialog();
    if (const Ref popups = QueryInContextUI()) popups->CloseAlternates();
  }
};
IMPLEMENTATION(OpenTypeTextSelectionWidgetEH);

class OpenTypeTextSelectionIconEH final : public QYControlEventHandler {
 public:
  using QYControlEventHandler::QYControlEventHandler;

  bool LButtonDn(const MouseEvent&) override {
    // The icon gives way to the menu, which appears in the same popup.
    RelatedWidget(this, kOpenTypeIconWidgetID)->Hide();
    const Ref popup = QueryParentFor<IWindow>(this);
    // The broadcast is sent on the popup, where the observer listens under this same protocol. The
    // handler thus needs no knowledge of how the menu is built.
    Broadcast(popup, GetClass(*popup), kShowOpenTypeMenuIID);
    return true;
  }

  bool CanHaveKeyFocus() const override { return false; }
};
IMPLEMENTATION(OpenTypeTextSelectionIconEH);

class OpentypeTreeNodeEH final : public QYControlEventHandler {
 public:
  using QYControlEventHandler::QYControlEventHandler;

  // Toggles the row that was pressed, found from this widget and not from the tree's selection.
  bool LButtonDn(const MouseEvent&) override {
    ToggleRow(this);
    return true;
  }

  bool MouseWheel(const MouseEvent&) override { return true; }
};
IMPLEMENTATION(OpentypeTreeNodeEH);

}  // namespace
