/*
 * Draws the basic controls of the panel toolkit and turns mouse and keyboard input into actions.
 * Setters store a value and invalidate, and painting derives everything else from the current
 * state. Buttons act through Activate, which a checkbox overrides to step its value; checkboxes,
 * popups and scroll bars report to their owner through FireChanged. A popup only asks to be
 * opened, since its text, picture and item are set from outside. Scroll bar movement of every kind
 * passes through ScrollTo, where the offset is clamped.
 */
#include "folvane/ui/controls.h"

#include <algorithm>
#include <cmath>

#include "folvane/ui/desktop.h"

namespace qynui {
namespace {

using Action = MouseEvent::Action;

constexpr KvReal kGap = 6;
constexpr KvReal kBoxSize = 14;
constexpr KvReal kArrowWidth = 20;
constexpr KvReal kPictureWidth = 28;

}  // namespace

void UI_StaticText::SetValue(KvString text) {
  text_ = std::move(text);
  UI_Invalidate();
}

void UI_StaticText::SetStyle(const TextStyle& style) {
  style_ = style;
  UI_Invalidate();
}

void UI_StaticText::Draw(Painter& painter, const KvString& text) const {
  TextStyle style = style_;
  if (UI_IsDisabled()) style.color = theme::kTextDisabled;
  if (!wraps_) return painter.DrawText(text, UI_GetBounds(), style);

  const auto lines = WrapText(text, UI_GetBounds().Width(), style);
  // Centres the block of lines on a whole unit. Text taller than the bounds starts at 0, so it is
  // the end that runs out and not the first line.
  KvReal top = std::max(0.0, std::round((UI_GetBounds().Height() - lines.size() * theme::kLineHeight) / 2));
  for (const KvString& line : lines) {
    painter.DrawText(line, KvRect::At(0, top, UI_GetBounds().Width(), theme::kLineHeight), style);
    top += theme::kLineHeight;
  }
}

void UI_StaticText::UI_Draw(Painter& painter) {
  UI_Node::UI_Draw(painter);
  // A custom drawer replaces the text but not the node's own drawing.
  customDraw_ ? customDraw_(painter) : Draw(painter, text_);
}

void UI_Image::SetIcon(std::string icon) {
  icon_ = std::move(icon);
  UI_Invalidate();
}

void UI_Image::UI_Draw(Painter& painter) {
  painter.DrawIcon(icon_, UI_GetBounds(), UI_IsDisabled() ? theme::kTextDisabled : color_);
}

void UI_Divider::UI_Draw(Painter& painter) {
  const KvPoint size = UI_GetBounds().Size();
  // The longer side sets the direction. The line is one unit thick and starts on a whole unit: a
  // height of 9 puts it at 4.
  painter.FillRect(size.x >= size.y ? KvRect::At(0, std::floor(size.y / 2), size.x, 1)
                                    : KvRect::At(std::floor(size.x / 2), 0, 1, size.y),
                   theme::kDivider);
}

void UI_ControlView::FireChanged() const {
  // A copy, because the handler may replace itself.
  if (const auto handler = onChanged_) handler();
}

// Focus gained by a click shows no ring.
bool UI_ControlView::ShowsFocus() const { return UI_HasKeyboardFocus() && Desktop::Current()->FocusIsFromKeyboard(); }

void UI_ControlView::DrawFieldBox(Painter& painter, bool focused) const {
  const bool disabled = UI_IsDisabled();
  // Disabled outranks focused, and focused outranks hovered.
  const KvColor border = disabled         ? theme::kDivider
                         : focused        ? theme::kAccent
                         : UI_IsHovered() ? theme::kBorderHovered
                                          : theme::kBorder;
  painter.FillRect(UI_GetBounds(), disabled ? theme::kPanel : theme::kField, theme::kCornerRadius);
  painter.StrokeRect(UI_GetBounds(), border, theme::kCornerRadius);
}

void UI_Button::SetText(KvString text) {
  text_ = std::move(text);
  UI_Invalidate();
}

void UI_Button::SetIcon(std::string icon) {
  icon_ = std::move(icon);
  UI_Invalidate();
}

void UI_Button::SetLook(Look look) {
  look_ = look;
  UI_Invalidate();
}

void UI_Button::DrawFace(Painter& painter, KvColor ink) const {
  const KvRect bounds = UI_GetBounds();
  if (text_.IsEmpty()) return painter.DrawIcon(icon_, bounds, ink);
  if (icon_.empty()) return painter.DrawText(text_, bounds.Inset(2, 0), {.color = ink, .align = Align::kCenter});

  // Icon, gap and text are centred as one group. If the group is too wide, the intersection moves
  // its left edge back to the button's, so the icon stays visible and the text loses room.
  const KvRect both =
      bounds.Centered({theme::kIconSize + kGap + MeasureText(text_), bounds.Height()}).Intersection(bounds);
  painter.DrawIcon(icon_, KvRect::At(both.left, 0, theme::kIconSize, bounds.Height()), ink);
  painter.DrawText(text_, {both.left + theme::kIconSize + kGap, 0, bounds.right, bounds.bottom}, {.color = ink});
}

void UI_Button::UI_Draw(Painter& painter) {
  const KvRect bounds = UI_GetBounds();
  const bool hovered = UI_IsHovered() && !UI_IsDisabled();
  const bool accented = look_ == Look::kDefault && !UI_IsDisabled();
  if (accented) {
    painter.FillRect(bounds, hovered ? theme::kAccentPressed : theme::kAccent, theme::kCornerRadius);
  } else {
    if (look_ != Look::kFlat) DrawFieldBox(painter, false);
    // With a border the hover fill is inset by 1 so that it doesn't cover it, and the corner
    // radius shrinks by the same amount to stay parallel.
    const KvReal inset = look_ == Look::kFlat ? 0 : 1;
    if (hovered)
      painter.FillRect(bounds.Inset(inset, inset), UI_IsPressed() ? theme::kPressed : theme::kHovered,
                       theme::kCornerRadius - inset);
  }
  if (ShowsFocus()) painter.StrokeRect(bounds, accented ? theme::kText : theme::kAccent, theme::kCornerRadius);
  // An icon without text stays muted until the pointer is over it.
  DrawFace(painter, accented ? theme::kField : Ink(text_.IsEmpty() && !hovered ? theme::kTextMuted : theme::kText));
}

bool UI_Button::UI_DoMouseEvent(const MouseEvent& event) {
  if (event.action == Action::kMove || event.action == Action::kWheel) return false;
  UI_Invalidate();
  if (event.action == Action::kDown) UI_GainKeyboardFocus(FocusReason::kPointer);
  // Acts on release, and only inside the button, so a press can be cancelled by dragging away. The
  // event position is global, hence the global rectangle.
  if (event.action == Action::kUp && !UI_IsDisabled() && UI_GetGlobalRect().Contains(event.position)) Activate();
  return true;
}

bool UI_Button::UI_DoKeyboardEvent(const KeyEvent& event) {
  if (event.key == Key::kSpace) Activate();
  return event.key == Key::kSpace;
}

// Doesn't fire the change handler; only Activate does. Code that fills the box from data thus
// isn't reported as a click.
void UI_Checkbox::SetValue(TriState value) {
  if (std::exchange(value_, value) != value) UI_Invalidate();
}

void UI_Checkbox::Activate() {
  // With cycling the order is off, mixed, on, off. Without it a mixed box goes to on and can't be
  // brought back to mixed by clicking.
  const bool toMixed = cyclesThroughMixed_ && value_ == TriState::kOff;
  SetValue(toMixed ? TriState::kMixed : value_ == TriState::kOn ? TriState::kOff : TriState::kOn);
  FireChanged();
}

void UI_Checkbox::UI_Draw(Painter& painter) {
  const KvRect bounds = UI_GetBounds();
  const bool marked = value_ != TriState::kOff;
  if (isToggle_) {
    // A toggle that is off looks like an ordinary button; on gets a filled background, mixed an
    // outline and a short bar.
    if (!marked) return UI_Button::UI_Draw(painter);
    const bool on = value_ == TriState::kOn;
    if (on) painter.FillRect(bounds, UI_IsDisabled() ? theme::kHovered : theme::kHighlight, theme::kCornerRadius);
    if (!on || ShowsFocus())
      painter.StrokeRect(bounds, Ink(ShowsFocus() ? theme::kAccent : theme::kSelection), theme::kCornerRadius);
    DrawFace(painter, Ink(on ? theme::kAccentPressed : theme::kTextMuted));
    // The bar is 8 wide and centred: around a middle of 20 it runs from 16 to 24.
    if (!on) painter.FillRect(KvRect::At(bounds.Center().x - 4, bounds.bottom - 3, 8, 2), Ink(theme::kAccent), 1);
    return;
  }

  // Leaves 2 units at the left for the focus ring, which is drawn 2 outside the box. In a height
  // of 20 the box starts at 3.
  const KvRect box = KvRect::At(2, std::floor((bounds.Height() - kBoxSize) / 2), kBoxSize, kBoxSize);
  const KvReal radius = theme::kCornerRadius - 1;
  painter.FillRect(box, marked ? Ink(theme::kAccent) : UI_IsDisabled() ? theme::kPanel : theme::kField, radius);
  if (!marked)
    painter.StrokeRect(box,
                       UI_IsDisabled()  ? theme::kDivider
                       : UI_IsHovered() ? theme::kTextMuted
                                        : theme::kBorderHovered,
                       radius);
  if (marked) painter.DrawIcon(value_ == TriState::kOn ? "check" : "dash", box, theme::kField);
  if (ShowsFocus()) painter.StrokeRect(box.Inset(-2, -2), theme::kAccent, radius + 2);
  painter.DrawText(GetText(), {box.right + kGap, 0, bounds.right, bounds.bottom}, {.color = Ink()});
}

std::vector<std::string> UI_Checkbox::UI_Describe() const {
  return {value_ == TriState::kOn ? "on" : value_ == TriState::kOff ? "off" : "mixed"};
}

// The item number isn't drawn; it selects the font style that SetItemFontStyle stored for the
// text.
void UI_PopupListBox::SetValue(KvString text, Picture picture, int item) {
  text_ = std::move(text);
  picture_ = std::move(picture);
  item_ = item;
  UI_Invalidate();
}

void UI_PopupListBox::SetItemFontStyle(int item, std::string_view style) {
  // Only these three exact names have an effect. Any other style, such as "Bold Oblique", is
  // stored as plain.
  const FontStyle face{.bold = style == "Bold" || style == "Bold Italic",
                       .italic = style == "Italic" || style == "Bold Italic"};
  itemStyles_[item] = face;
  // Other items aren't visible in the closed control, so they need no repaint.
  if (item == item_) UI_Invalidate();
}

UI_PopupListBox::FontStyle UI_PopupListBox::GetItemFontStyle(int item) const {
  const auto found = itemStyles_.find(item);
  return found == itemStyles_.end() ? FontStyle() : found->second;
}

void UI_PopupListBox::SetArrowOnly(bool arrowOnly) {
  arrowOnly_ = arrowOnly;
  // An arrow-only popup also gives up keyboard focus.
  SetWantsKeyboardFocus(!arrowOnly);
}

void UI_PopupListBox::UI_Draw(Painter& painter) {
  const KvRect bounds = UI_GetBounds();
  const bool hovered = UI_IsHovered() && !UI_IsDisabled();
  if (arrowOnly_) {
    if (hovered) painter.FillRect(bounds.Inset(2, 2), theme::kHovered, theme::kCornerRadius - 1);
    return painter.DrawIcon("chevron-down", bounds, Ink(hovered ? theme::kText : theme::kTextMuted));
  }

  DrawFieldBox(painter, ShowsFocus());
  KvRect label{kGap, 0, bounds.right - kArrowWidth, bounds.bottom};
  if (picture_) {
    constexpr KvReal kFaded = 0.7;
    const KvRect place = KvRect::At(label.left, 0, kPictureWidth, bounds.Height()).Inset(0, kGap);
    picture_(painter, place);
    // The picture callback chooses its own colours, so a disabled one is faded by painting the
    // panel colour over it.
    if (UI_IsDisabled()) painter.FillRect(place, theme::kPanel.WithAlpha(kFaded));
    // With a picture the text starts at 40: 6 for the margin, 28 for the picture and 6 for the
    // gap.
    label.left += kPictureWidth + kGap;
  }
  painter.DrawText(text_, label, GetItemFontStyle(item_).Of({.color = Ink()}));
  painter.DrawIcon("chevron-down", {label.right, 0, bounds.right, bounds.bottom}, Ink(theme::kTextMuted));
}

// Fires on the press, not on release as a button does. The handler is the request to open; no
// value changes here.
bool UI_PopupListBox::UI_DoMouseEvent(const MouseEvent& event) {
  if (event.action != Action::kDown) return false;
  UI_GainKeyboardFocus(FocusReason::kPointer);
  FireChanged();
  return true;
}

bool UI_PopupListBox::UI_DoKeyboardEvent(const KeyEvent& event) {
  const bool opens = event.key == Key::kSpace || event.key == Key::kDown || event.key == Key::kUp;
  if (opens) FireChanged();
  return opens;
}

std::vector<std::string> UI_PopupListBox::UI_Describe() const {
  if (arrowOnly_) return {};
  return {text_.Translated().Utf8()};
}

void UI_ScrollBar::SetExtent(KvReal content, KvReal visible) {
  if (content == content_ && visible == visible_) return;
  content_ = content;
  visible_ = visible;
  UI_Invalidate();
  // Clamps the old offset to the new extent. If content shrinks from 500 to 300 with 100 visible,
  // an offset of 400 becomes 200 and the handler runs.
  ScrollTo(offset_);
}

void UI_ScrollBar::ScrollTo(KvReal offset) {
  // The limit of 0 is applied last, because content shorter than the view makes the upper limit
  // negative: 80 in a view of 100 gives -20, then 0.
  offset = std::round(std::max(std::min(offset, content_ - visible_), 0.0));
  if (std::exchange(offset_, offset) == offset) return;
  UI_Invalidate();
  FireChanged();
}

// Scrolls no further than needed, and the top wins if the range doesn't fit. With offset 0 and 100
// visible, 150 to 180 scrolls to 80, while 50 to 200 scrolls to 50.
void UI_ScrollBar::Reveal(KvReal top, KvReal bottom) { ScrollTo(std::min(std::max(offset_, bottom - visible_), top)); }

void UI_ScrollBar::Wheel(const MouseEvent& event, KvReal step) {
  constexpr int kStepsPerNotch = 3;
  // A positive wheel value moves toward the start: one notch with a step of 20 takes 60 off the
  // offset.
  ScrollTo(offset_ - event.wheel * kStepsPerNotch * step);
}

KvReal UI_ScrollBar::Track() const {
  return axis_ == Axis::kVertical ? UI_GetBounds().Height() : UI_GetBounds().Width();
}

// Call only when IsNeeded holds, as both callers check, since the start divides by the hidden
// length. A track of 200 with 200 of 800 visible gives a thumb of 50, and offset 300 puts it at
// 150 * 300 / 600 = 75. Long content stops at 28, but a track shorter than that limits the thumb
// to itself.
KvRect UI_ScrollBar::Thumb() const {
  constexpr KvReal kShortest = 28;
  const KvReal track = Track();
  const KvReal length = std::min(std::max(track * visible_ / content_, kShortest), track);
  const KvReal start = (track - length) * offset_ / (content_ - visible_);
  return axis_ == Axis::kVertical ? KvRect::At(0, start, UI_GetBounds().Width(), length)
                                  : KvRect::At(start, 0, length, UI_GetBounds().Height());
}

void UI_ScrollBar::UI_Draw(Painter& painter) {
  constexpr KvReal kMargin = 3;
  if (IsNeeded())
    painter.FillRect(Thumb().Inset(kMargin, kMargin),
                     UI_IsHovered() || UI_IsPressed() ? theme::kBorderHovered : theme::kBorder, kMargin);
}

bool UI_ScrollBar::UI_DoMouseEvent(const MouseEvent& event) {
  if (!IsNeeded() || (event.action != Action::kDown && event.action != Action::kDrag)) return false;
  const KvReal at = Along(UI_FromGlobal(event.position));
  const KvRect thumb = Thumb();
  const KvReal start = Along(thumb.Origin()), length = Along({thumb.Width(), thumb.Height()});
  // A press beside the thumb brings its middle there.
  if (event.action == Action::kDown) grip_ = at >= start && at < start + length ? at - start : length / 2;
  const KvReal travel = Track() - length;
  // Inverts Thumb: in its example a pointer at 95 with grip 20 gives 75 / 150 * 600 = 300. A thumb
  // that fills the track has no travel, and the test avoids dividing by zero.
  if (travel > 0) ScrollTo((at - grip_) / travel * (content_ - visible_));
  return true;
}

}  // namespace qynui
