#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "folvane/ui/node.h"

namespace qynui {

class UI_StaticText : public UI_Node {
 public:
  explicit UI_StaticText(KvString text = {}, TextStyle style = {}) : text_(std::move(text)), style_(style) {}

  const KvString& GetValue() const { return text_; }
  void SetValue(KvString text);
  const TextStyle& GetStyle() const { return style_; }
  void SetStyle(const TextStyle& style);

  /// Breaks the text into lines instead of shortening it.
  void SetWraps(bool wraps) { wraps_ = wraps; }

  /// Draws `text` as this node would draw its own.
  void Draw(Painter& painter, const KvString& text) const;
  void UI_SetCustomDrawFunction(std::function<void(Painter&)> draw) { customDraw_ = std::move(draw); }

  void UI_Draw(Painter& painter) override;
  std::vector<std::string> UI_Describe() const override { return {text_.Translated().Utf8()}; }

 private:
  KvString text_;
  TextStyle style_;
  bool wraps_ = false;
  std::function<void(Painter&)> customDraw_;
};

class UI_Image : public UI_Node {
 public:
  explicit UI_Image(std::string icon = {}, KvColor color = theme::kTextMuted) : icon_(std::move(icon)), color_(color) {}

  void SetIcon(std::string icon);
  void UI_Draw(Painter& painter) override;
  std::vector<std::string> UI_Describe() const override { return {icon_}; }

 private:
  std::string icon_;
  KvColor color_;
};

/// A line along its longer side.
class UI_Divider : public UI_Node {
 public:
  void UI_Draw(Painter& painter) override;
};

/// A node that the user operates.
class UI_ControlView : public UI_Node {
 public:
  /// Called after the user changed the value or pressed the button. The handler may close the control's window.
  void NotifyWhenChanged(std::function<void()> handler) { onChanged_ = std::move(handler); }

  void SetWantsKeyboardFocus(bool wants) { wantsFocus_ = wants; }
  bool UI_WantsKeyboardFocus() const override { return wantsFocus_; }
  void UI_HoverChanged(bool) override { UI_Invalidate(); }

 protected:
  void FireChanged() const;

  /// The focus is shown only when the keyboard brought it here.
  bool ShowsFocus() const;

  /// The white box of a field, in its hovered, focused or disabled look.
  void DrawFieldBox(Painter& painter, bool focused) const;
  KvColor Ink(KvColor enabled = theme::kText) const { return UI_IsDisabled() ? theme::kTextDisabled : enabled; }

 private:
  std::function<void()> onChanged_;
  bool wantsFocus_ = true;
};

/// Shows its text, its icon or both. Space presses it.
class UI_Button : public UI_ControlView {
 public:
  enum class Look { kPlain, kDefault, kFlat };

  explicit UI_Button(KvString text = {}, Look look = Look::kPlain) : text_(std::move(text)), look_(look) {}

  const KvString& GetText() const { return text_; }
  void SetText(KvString text);
  const std::string& GetIcon() const { return icon_; }
  void SetIcon(std::string icon);
  void SetLook(Look look);

  void UI_Draw(Painter& painter) override;
  bool UI_DoMouseEvent(const MouseEvent& event) override;
  bool UI_DoKeyboardEvent(const KeyEvent& event) override;
  std::vector<std::string> UI_Describe() const override {
    return {text_.IsEmpty() ? icon_ : text_.Translated().Utf8()};
  }

 protected:
  virtual void Activate() { FireChanged(); }
  void DrawFace(Painter& painter, KvColor ink) const;

 private:
  KvString text_;
  std::string icon_;
  Look look_;
};

enum class TriState { kOff, kOn, kMixed };

/// A box with its text beside it; or, as a toggle, a flat button that stays in. Scripts see "on", "off" or "mixed".
class UI_Checkbox : public UI_Button {
 public:
  explicit UI_Checkbox(KvString text = {}, bool isToggle = false)
      : UI_Button(std::move(text), Look::kFlat), isToggle_(isToggle) {}

  TriState GetValue() const { return value_; }
  void SetValue(TriState value);

  /// Lets the user choose the mixed state too: off, mixed, on.
  void SetCyclesThroughMixed(bool cycles) { cyclesThroughMixed_ = cycles; }

  void UI_Draw(Painter& painter) override;
  std::vector<std::string> UI_Describe() const override;

 protected:
  void Activate() override;

 private:
  TriState value_ = TriState::kOff;
  bool isToggle_;
  bool cyclesThroughMixed_ = false;
};

/// One line of editable text. "Changed" means committed: Return, or the focus leaving, after an edit.
/// Escape takes an edit back. Return and Escape without an edit go on to the window.
class UI_TextEdit : public UI_ControlView {
 public:
  KvString GetValue() const { return ToUtf8(text_); }

  /// Replaces whatever is being typed.
  void SetValue(const KvString& text);

  /// Changes the text as typing would, for completion.
  void SetTypedValue(const KvString& text);

  /// The text as it was before the edit.
  KvString GetCommittedValue() const { return ToUtf8(committed_); }
  bool IsEdited() const { return edited_; }

  /// Called after each key that changed the text.
  void NotifyWhenTyped(std::function<void()> handler) { onTyped_ = std::move(handler); }

  /// In characters; an `end` of -1 is the end of the text.
  void SetSelection(int start, int end);
  std::pair<int, int> GetSelection() const { return std::minmax(anchor_, caret_); }
  void SelectAll() { SetSelection(0, -1); }

  void SetPlaceholder(KvString text) { placeholder_ = std::move(text); }

  /// Off where the parent draws the box.
  void SetBordered(bool bordered) { bordered_ = bordered; }

  void UI_Draw(Painter& painter) override;
  bool UI_DoMouseEvent(const MouseEvent& event) override;
  bool UI_DoKeyboardEvent(const KeyEvent& event) override;
  void UI_FocusChanged(bool gained) override;
  Cursor UI_GetCursor() const override { return Cursor::kText; }
  std::vector<std::string> UI_Describe() const override { return {ToUtf8(text_)}; }

 private:
  bool Commit();
  bool MoveCaret(const KeyEvent& event);
  void ReplaceSelection(std::u32string_view text);
  KvReal OffsetOf(int index) const;
  KvRect TextRect() const;
  int IndexAt(KvPoint global) const;

  std::u32string text_;
  std::u32string committed_;
  KvString placeholder_;
  std::function<void()> onTyped_;
  int anchor_ = 0;
  int caret_ = 0;
  KvReal scroll_ = 0;
  bool edited_ = false;
  bool bordered_ = true;
  bool focusingClick_ = false;
};

/// The box around an edit and its arrows. It looks focused while any of them is.
class UI_FieldBox : public UI_ControlView {
 public:
  UI_FieldBox() { SetWantsKeyboardFocus(false); }
  void UI_Draw(Painter& painter) override { DrawFieldBox(painter, UI_Contains(GetFocus())); }
};

/// The closed face of a drop-down list. "Changed" asks for the list to open.
class UI_PopupListBox : public UI_ControlView {
 public:
  using Picture = std::function<void(Painter&, const KvRect&)>;

  /// The face of the interface font that an item's text is drawn in.
  struct FontStyle {
    bool bold = false;
    bool italic = false;

    /// `style` in this face.
    TextStyle Of(TextStyle style) const {
      style.bold = style.bold || bold;
      style.italic = italic;
      return style;
    }
  };

  /// `item` is the list's item that the value is, if any: the box draws the text in that item's font style.
  void SetValue(KvString text, Picture picture = nullptr, int item = -1);
  int GetValueItem() const { return item_; }

  /// "Regular", "Bold", "Italic" or "Bold Italic", for the item's row in the list and for the box while it is the
  /// value. Any other name is the regular style.
  void SetItemFontStyle(int item, std::string_view style);
  FontStyle GetItemFontStyle(int item) const;

  /// Only the arrow, at the end of a combo box.
  void SetArrowOnly(bool arrowOnly);

  void UI_Draw(Painter& painter) override;
  bool UI_DoMouseEvent(const MouseEvent& event) override;
  bool UI_DoKeyboardEvent(const KeyEvent& event) override;
  std::vector<std::string> UI_Describe() const override;

 private:
  KvString text_;
  Picture picture_;
  int item_ = -1;
  std::map<int, FontStyle> itemStyles_;
  bool arrowOnly_ = false;
};

/// It draws nothing while everything fits. "Changed" means that the offset moved, from code too.
class UI_ScrollBar : public UI_ControlView {
 public:
  enum class Axis { kVertical, kHorizontal };

  explicit UI_ScrollBar(Axis axis = Axis::kVertical) : axis_(axis) { SetWantsKeyboardFocus(false); }

  void SetExtent(KvReal content, KvReal visible);
  bool IsNeeded() const { return content_ > visible_; }

  KvReal GetOffset() const { return offset_; }

  /// Clamped, and rounded to a pixel.
  void ScrollTo(KvReal offset);

  /// Scrolls as little as it takes to show this stretch of the content.
  void Reveal(KvReal top, KvReal bottom);

  /// Scrolls by a wheel event, three steps a notch.
  void Wheel(const MouseEvent& event, KvReal step = theme::kControlHeight);

  void UI_Draw(Painter& painter) override;
  bool UI_DoMouseEvent(const MouseEvent& event) override;

 private:
  KvRect Thumb() const;
  /// Along the axis.
  KvReal Track() const;
  KvReal Along(KvPoint point) const { return axis_ == Axis::kVertical ? point.y : point.x; }

  Axis axis_;
  KvReal content_ = 0;
  KvReal visible_ = 0;
  KvReal offset_ = 0;
  KvReal grip_ = 0;
};

}  // namespace qynui
