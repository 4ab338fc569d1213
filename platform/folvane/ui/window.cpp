/*
 * Opens, places, stacks and closes windows on the desktop, and builds dialogs and message boxes
 * from them. Open adds a window to the desktop and may note the former focus; Close takes it off,
 * hands the focus back and then calls the close handler. A modal run is Open followed by a nested
 * event loop that waits for the window to close. A dialog's buttons and keys lead to Finish, which
 * stores the answer before closing, and Run returns it.
 */
#include <algorithm>
#include <cmath>

#include "folvane/object/scoped.h"
#include "folvane/ui/desktop.h"

namespace qynui {
namespace {

const StringTable kStrings{{"OK"}, {"Cancel", "", "キャンセル"}, {"Folvane"}};

constexpr KvReal kMargin = 16;
constexpr KvReal kScreenMargin = 4;
constexpr KvReal kTitleHeight = 36;
constexpr KvReal kButtonHeight = 28;

KvRect OnScreen(const KvRect& frame) {
  const KvRect screen = GetScreenRect().Inset(kScreenMargin, kScreenMargin);
  // The outer max wins when a frame is larger than the screen, so its top left corner stays
  // visible: with the screen from 4 to 796, a frame 900 wide starts at 4.
  return frame.MovedTo({std::round(std::max(std::min(frame.left, screen.right - frame.Width()), screen.left)),
                        std::round(std::max(std::min(frame.top, screen.bottom - frame.Height()), screen.top))});
}

}  // namespace

bool UI_Window::IsInside(const UI_Node* node) const {
  const NodePtr owner = owner_.lock();
  return UI_Contains(node) || (owner && owner->UI_Contains(node));
}

void UI_Window::Open(const KvRect& frame) {
  Desktop* desktop = Desktop::Current();
  UI_SetLocalRectF(OnScreen(frame));
  if (!desktop || IsOpen()) return;

  // A sticky window belongs to the document, so it never covers a menu or a dialog.
  desktop->UI_AddChild(shared_from_this(), kind_ == Kind::kSticky ? std::optional<std::size_t>(1) : std::nullopt);
  if (!takesFocus_) return;
  // Must come before the focus moves below; held weakly, so that a control destroyed meanwhile is
  // not kept alive.
  formerFocus_ = desktop->Focus() ? desktop->Focus()->weak_from_this() : std::weak_ptr<UI_Node>();
  const NodePtr initial = initialFocus_.lock();
  if (!initial || !initial->UI_GainKeyboardFocus()) UI_GainKeyboardFocus();
}

void UI_Window::RunModal(const KvRect& frame) {
  // Holds the window through the nested loop, in which Close takes it off the desktop.
  const NodePtr self = shared_from_this();
  Open(frame);
  if (Desktop* desktop = Desktop::Current()) {
    desktop->CountModalRun(1);
    const OnScopeExit counted([desktop] { desktop->CountModalRun(-1); });
    desktop->RunUntil([this] { return !IsOpen(); });
  }
  Close();
}

void UI_Window::Close() {
  if (!IsOpen()) return;
  Desktop& desktop = *Desktop::Current();
  // Keeps the window alive past this call, because Close can be reached from the handler of a
  // button inside it.
  RunLater([self = shared_from_this()] {});

  // While it blocks input, whatever lies above it was opened from it.
  if (kind_ == Kind::kPopup || kind_ == Kind::kDialog) {
    // Works from the top down on a copied list, as closing a window changes the desktop's own.
    for (auto windows = desktop.Windows(); windows.back().get() != this; windows.pop_back()) windows.back()->Close();
  }
  const bool hadFocus = UI_Contains(desktop.Focus()) || !desktop.Focus();
  // Handlers of the windows above may have closed this one in the meantime.
  if (!IsOpen()) return;
  desktop.UI_RemoveChild(*this);
  if (hadFocus) desktop.SetFocus(std::exchange(formerFocus_, {}).lock().get(), FocusReason::kProgram);
  if (const auto handler = onClosed_) handler();
}

bool UI_Window::IsActive() const {
  const Desktop* desktop = Desktop::Current();
  return IsOpen() && desktop && desktop->UI_GetChildren().back().get() == this;
}

void UI_Window::Dismiss() {
  // A handler takes the place of closing, so it has to call Close itself if the window is to go.
  const auto handler = onDismissed_;
  handler ? handler() : Close();
}

bool UI_Window::UI_DoKeyboardEvent(const KeyEvent& event) {
  if (event.key == Key::kEscape) Dismiss();
  return event.key == Key::kEscape;
}

KvRect UI_Window::PlaceNear(const KvRect& anchor, KvPoint size) {
  constexpr KvReal kGap = 2;
  const KvRect screen = GetScreenRect().Inset(kScreenMargin, kScreenMargin);
  const KvReal below = screen.bottom - anchor.bottom - kGap;
  const KvReal above = anchor.top - kGap - screen.top;
  // Prefers below unless that is too small and above has more room. With the screen from 4 to 596,
  // an anchor from 500 to 520 and a height of 200, below is 74 and above 494, so the top lands at
  // 298. Where neither side is enough, the height is cut to the larger one.
  const bool goesBelow = size.y <= below || below >= above;
  size.y = std::min(size.y, goesBelow ? below : above);
  const KvReal left = anchor.left + size.x <= screen.right ? anchor.left : anchor.right - size.x;
  return OnScreen(KvRect::At({left, goesBelow ? anchor.bottom + kGap : anchor.top - kGap - size.y}, size));
}

KvRect UI_Window::PlaceCentered(KvPoint size) { return OnScreen(GetScreenRect().Centered(size)); }

UI_Dialog::UI_Dialog(const NodePtr& content, const Options& options) : UI_Window(Kind::kDialog) {
  const KvPoint size = content->UI_GetBounds().Size();
  const KvReal buttonsTop = kTitleHeight + size.y;
  // The content must already have its size, which sets the dialog's: content of 380 by 100 gives
  // 380 by 180, from 36 + 100 + 28 + 16.
  UI_SetLocalRectF(KvRect::At(0, 0, size.x, buttonsTop + kButtonHeight + kMargin));
  UI_SetBackground(theme::kPanel);

  UI_Node& header = UI_Add<UI_Node>(KvRect::At(0, 0, size.x, kTitleHeight));
  header.UI_SetBackground(theme::kPanelHeader);
  header.UI_Add<UI_StaticText>(header.UI_GetBounds().Inset(kMargin, 0), options.title, TextStyle{.bold = true})
      .UI_SetNodeID(options.name + "-title");
  content->UI_SetLocalRectF(KvRect::At({0, kTitleHeight}, size));
  UI_AddChild(content);

  // Buttons are placed from right to left, so the first one added stands rightmost.
  KvReal right = size.x - kMargin;
  const auto addButton = [&](const KvString& text, bool accepts) {
    constexpr KvReal kNarrowest = 80;
    const KvReal width = std::max(kNarrowest, std::ceil(MeasureText(text)) + 2 * kMargin);
    auto& button = UI_Add<UI_Button>(KvRect::At(right - width, buttonsTop, width, kButtonHeight), text,
                                     accepts ? UI_Button::Look::kDefault : UI_Button::Look::kPlain);
    button.UI_SetNodeID(options.name + (accepts ? "-ok" : "-cancel"));
    button.NotifyWhenChanged([this, accepts] { Finish(accepts); });
    right -= width + kMargin / 2;
  };
  addButton(options.ok, true);
  if (!options.cancel.IsEmpty()) addButton(options.cancel, false);
  // Without a Cancel button, Escape counts as accepting, since there is only one answer to give.
  NotifyWhenDismissed([this, accepts = options.cancel.IsEmpty()] { Finish(accepts); });
}

bool UI_Dialog::Run() {
  // Cleared so that a dialog closed by other means than Finish counts as refused.
  accepted_ = false;
  RunModal(PlaceCentered(UI_GetBounds().Size()));
  return accepted_;
}

void UI_Dialog::Finish(bool accepted) {
  accepted_ = accepted;
  Close();
}

bool UI_Dialog::UI_DoKeyboardEvent(const KeyEvent& event) {
  if (event.key != Key::kReturn) return UI_Window::UI_DoKeyboardEvent(event);
  Finish(true);
  return true;
}

UI_MessageBox::Answer UI_MessageBox::RunModal() const {
  constexpr KvReal kWidth = 380;
  constexpr KvReal kIconSize = 32;
  constexpr KvReal kTextLeft = 2 * kMargin + kIconSize;
  constexpr KvReal kTextWidth = kWidth - kTextLeft - kMargin;
  const KvReal textHeight = std::max(kIconSize, WrapText(message, kTextWidth).size() * theme::kLineHeight);

  const auto content = std::make_shared<UI_Node>();
  content->UI_Add<UI_Image>(KvRect::At(kMargin, kMargin, kIconSize, kIconSize), cancel.IsEmpty() ? "alert" : "question",
                            cancel.IsEmpty() ? theme::kWarning : theme::kAccent);
  auto& text = content->UI_Add<UI_StaticText>(KvRect::At(kTextLeft, kMargin, kTextWidth, textHeight), message);
  text.SetWraps(true);
  text.UI_SetNodeID("alert");

  const KvReal boxHeight = checkBox.IsEmpty() ? 0 : theme::kControlHeight + kMargin / 2;
  // Made even without a text and then hidden, so that its value can be read at the end; content
  // keeps it alive after the dialog closes.
  auto& box = content->UI_Add<UI_Checkbox>(
      KvRect::At(kTextLeft - 2, kMargin + textHeight + kMargin / 2, kTextWidth, theme::kControlHeight), checkBox);
  box.UI_SetNodeID("alert-checkbox");
  box.UI_Show(!checkBox.IsEmpty());
  content->UI_SetLocalRectF(KvRect::At(0, 0, kWidth, textHeight + boxHeight + 2 * kMargin));

  const auto dialog = std::make_shared<UI_Dialog>(
      content, UI_Dialog::Options{"alert", title.IsEmpty() ? "Folvane"_key : title, ok, cancel});
  const bool accepted = dialog->Run();
  return {accepted, box.GetValue() == TriState::kOn};
}

}  // namespace qynui

void CAlert::ErrorAlert(const KvString& message) { qynui::UI_MessageBox{.message = message}.RunModal(); }
