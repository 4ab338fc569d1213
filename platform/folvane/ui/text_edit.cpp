/*
 * A single-line text field that keeps the text being edited apart from the last committed one.
 * Keys and mouse change the text or the selection, and every selection passes through
 * SetSelection, which keeps both ends within the text. Return, Tab or loss of focus commits an
 * edit and reports it, while Escape goes back to the committed text. Text is held as UTF-32, so
 * that positions count code points and not bytes.
 */
#include <algorithm>
#include <cmath>

#include "folvane/ui/controls.h"

namespace qynui {

void UI_TextEdit::SetValue(const KvString& text) {
  committed_ = ToUtf32(text.Translated().Utf8());
  edited_ = false;
  // If the text is already shown, selection and scrolling stay as they are.
  if (committed_ == text_) return;
  text_ = committed_;
  scroll_ = 0;
  SelectAll();
}

void UI_TextEdit::SetTypedValue(const KvString& text) {
  text_ = ToUtf32(text.Utf8());
  edited_ = true;
  SetSelection(text_.size(), -1);
}

// `start` becomes the fixed end and `end` the caret, which may come first. A negative `end` means
// the end of the text: with 5 characters, 2 and -1 select from 2 to 5.
void UI_TextEdit::SetSelection(int start, int end) {
  const auto length = static_cast<int>(text_.size());
  anchor_ = std::clamp(start, 0, length);
  caret_ = end < 0 ? length : std::min(end, length);
  UI_Invalidate();
}

KvReal UI_TextEdit::OffsetOf(int index) const { return MeasureText(ToUtf8(text_.substr(0, index))); }

KvRect UI_TextEdit::TextRect() const {
  constexpr KvReal kPadding = 6;
  const KvRect bounds = UI_GetBounds();
  return bordered_ ? bounds.Inset(kPadding, 0) : KvRect{2, 0, bounds.right, bounds.bottom};
}

// The border between two positions is the middle of a character: with characters 10 wide, x = 14
// gives 1 and x = 16 gives 2.
int UI_TextEdit::IndexAt(KvPoint global) const {
  const KvReal x = UI_FromGlobal(global).x - TextRect().left + scroll_;
  int index = 0;
  while (index < std::ssize(text_) && (OffsetOf(index) + OffsetOf(index + 1)) / 2 < x) ++index;
  return index;
}

void UI_TextEdit::UI_Draw(Painter& painter) {
  const bool focused = UI_HasKeyboardFocus() && !UI_IsDisabled();
  if (bordered_) DrawFieldBox(painter, focused);
  const KvRect area = TextRect();
  if (text_.empty()) painter.DrawText(placeholder_, area, {.color = theme::kTextDisabled});
  // Without focus a long text is shortened with an ellipsis; with focus it is scrolled instead.
  if (!focused) return painter.DrawText(GetValue(), area, {.color = Ink()});

  // With everything selected the start is what the user wants to read.
  const auto [start, end] = GetSelection();
  const KvReal watched = OffsetOf(start == 0 && end == std::ssize(text_) ? 0 : caret_);
  // Scrolls no further than it takes to show the watched place. With 100 units of room, a caret at
  // 150 scrolls to 51, the extra unit being the caret's own; moved to 30, it scrolls back to 30.
  scroll_ = std::min(std::max(scroll_, watched - area.Width() + 1), watched);
  const KvReal left = area.left - scroll_;
  const KvRect line = area.Centered({area.Width(), theme::kIconSize});

  const auto saved = painter.Save();
  painter.Clip(area);
  // An empty selection becomes a bar one unit wide, which is the caret.
  const KvRect mark{std::round(left + OffsetOf(start)), line.top,
                    std::round(left + OffsetOf(end)) + (start == end ? 1 : 0), line.bottom};
  painter.FillRect(mark, start == end ? theme::kText : theme::kSelection);
  painter.DrawText(GetValue(), KvRect::At(left, 0, OffsetOf(text_.size()) + 1, area.Height()));
}

bool UI_TextEdit::UI_DoMouseEvent(const MouseEvent& event) {
  if (event.action == MouseEvent::Action::kDrag && !focusingClick_) SetSelection(anchor_, IndexAt(event.position));
  if (event.action != MouseEvent::Action::kDown) return false;

  // A click that selects everything also switches off dragging until the next press, or a slight
  // movement would replace that selection.
  focusingClick_ = !UI_HasKeyboardFocus() || event.clicks > 1;
  if (focusingClick_) {
    UI_GainKeyboardFocus(FocusReason::kPointer);
    SelectAll();
  } else {
    const int index = IndexAt(event.position);
    SetSelection(event.modifiers.shift ? anchor_ : index, index);
  }
  return true;
}

bool UI_TextEdit::UI_DoKeyboardEvent(const KeyEvent& event) {
  if (!event.text.empty()) {
    ReplaceSelection(ToUtf32(event.text));
    return true;
  }
  if (event.IsCommand(U'a')) {
    SelectAll();
    return true;
  }
  if (event.key == Key::kEscape || event.IsCommand(U'z')) {
    if (!edited_) return false;
    SetValue(GetCommittedValue());
    return true;
  }
  if (event.key == Key::kBackspace || event.key == Key::kDelete) {
    // With nothing selected, the neighbouring character is selected and then removed. The lower
    // limit of 0 matters, because -1 would select to the end of the text.
    if (anchor_ == caret_) SetSelection(caret_, std::max(caret_ + (event.key == Key::kDelete ? 1 : -1), 0));
    if (anchor_ != caret_) ReplaceSelection({});
    return true;
  }
  // Tab commits but is still reported as not handled, since MoveCaret does not know the key.
  if (event.key == Key::kTab) Commit();
  return event.key == Key::kReturn ? Commit() : MoveCaret(event);
}

bool UI_TextEdit::MoveCaret(const KeyEvent& event) {
  const auto [start, end] = GetSelection();
  // Without Shift, Left and Right go to the edge of a selection: with 2 to 5 selected, Left goes
  // to 2.
  const bool collapses = start != end && !event.modifiers.shift;
  int target = 0;
  switch (event.key) {
    case Key::kLeft: target = collapses ? start : std::max(caret_ - 1, 0); break;
    case Key::kRight: target = collapses ? end : caret_ + 1; break;
    case Key::kHome: target = 0; break;
    case Key::kEnd: target = static_cast<int>(text_.size()); break;
    default: return false;
  }
  SetSelection(event.modifiers.shift ? anchor_ : target, target);
  return true;
}

void UI_TextEdit::ReplaceSelection(std::u32string_view text) {
  const auto [start, end] = GetSelection();
  text_.replace(start, end - start, text);
  edited_ = true;
  SetSelection(start + text.size(), start + text.size());
  // Called last, so that the handler finds the new text and caret in place.
  if (onTyped_) onTyped_();
}

bool UI_TextEdit::Commit() {
  // The flag is cleared before the handler runs, so a Commit from within it does nothing.
  if (!std::exchange(edited_, false)) return false;
  // During the handler `GetCommittedValue` is still the former text, so that it can be put back.
  FireChanged();
  // If the handler has set a typed value, the field is edited again and the committed text stays.
  if (!edited_) committed_ = text_;
  SelectAll();
  return true;
}

void UI_TextEdit::UI_FocusChanged(bool gained) {
  if (gained) return SelectAll();
  scroll_ = 0;
  Commit();
}

}  // namespace qynui
