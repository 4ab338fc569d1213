/*
 * Keeps a number inside a range, lets the user change it on a slider or in a text field, and
 * scrolls content taller than its frame. SetValue stores and repaints without firing a change
 * itself, while typed values and key steps go through Commit, which fires one if the value moved.
 * A slider drag reports phases instead, with the starting value held in beforeDrag_ until EndDrag.
 * The scroll view takes its position from the scroll bar alone and moves the content to match.
 */
#include "folvane/ui/value_controls.h"

#include <charconv>
#include <cmath>

namespace qynui {
namespace {

using Action = MouseEvent::Action;

constexpr KvReal kKnobRadius = 6;
constexpr KvReal kTrackRadius = 1;
constexpr KvReal kKnobLine = 2;
constexpr int kLargeStep = 10;

/// Ticks are single-precision, which would leave 107.99999 for 108.
constexpr double kTickPrecision = 1000;

}  // namespace

void UI_InteractiveControlView::SetExtent(double minimum, double maximum) {
  minimum_ = minimum;
  // Keeps minimum_ from exceeding maximum_, since std::clamp is undefined for a reversed range;
  // SetExtent(5, 2) gives the range 5 to 5.
  maximum_ = std::max(minimum, maximum);
  SetValue(value_);
}

void UI_InteractiveControlView::SetValue(double value) {
  value_ = std::clamp(value, minimum_, maximum_);
  UI_Invalidate();
}

void UI_InteractiveControlView::FireInteraction(InteractionPhase phase) const {
  if (const auto handler = onInteraction_) handler(phase);
}

void UI_InteractiveControlView::Commit(double value) {
  const double former = value_;
  SetValue(value);
  // Compares after clamping, so committing 15 while the value already sits at a maximum of 10
  // reports nothing.
  if (value_ != former) FireChanged();
}

void UI_Slider::SetTicks(std::vector<float> ticks) {
  ticks_ = std::move(ticks);
  // Ticks are shares of the range in ascending order, as only the two ends are looked at: {0.25,
  // 0.5} becomes {0, 0.25, 0.5, 1}. Filling the front first gives back() an element to read.
  if (ticks_.empty() || ticks_.front() > 0) ticks_.insert(ticks_.begin(), 0);
  if (ticks_.back() < 1) ticks_.push_back(1);
}

KvRect UI_Slider::Track() const {
  const KvRect bounds = UI_GetBounds();
  return bounds.Inset(kKnobRadius, bounds.Height() / 2 - kTrackRadius);
}

double UI_Slider::ValueOfTick(float tick) const {
  return std::round(std::lerp(minimum_, maximum_, double{tick}) * kTickPrecision) / kTickPrecision;
}

double UI_Slider::ValueAt(KvPoint global) const {
  const double share = (UI_FromGlobal(global).x - Track().left) / Track().Width();
  // The nearest tick wins, so with ticks 0, 0.5 and 1 a share of 0.7 gives 0.5. A tie goes to the
  // earlier tick, and a pointer beyond the track gets an end tick. ticks_ must not be empty here.
  return ValueOfTick(*std::ranges::min_element(ticks_, {}, [&](float tick) { return std::abs(tick - share); }));
}

void UI_Slider::UI_Draw(Painter& painter) {
  const KvRect track = Track();
  const double share = maximum_ > minimum_ ? (GetValue() - minimum_) / (maximum_ - minimum_) : 0;
  const KvReal x = std::round(track.left + share * track.Width());
  painter.FillRect(track, theme::kBorder, kTrackRadius);
  painter.FillRect({track.left, track.top, x, track.bottom}, Ink(theme::kAccent), kTrackRadius);

  const KvRect knob = KvRect::At({x, track.Center().y}, {}).Inset(-kKnobRadius, -kKnobRadius);
  painter.FillRect(knob, beforeDrag_ || ShowsFocus() ? theme::kSelection : theme::kField, kKnobRadius);
  painter.StrokeRect(knob, Ink(UI_IsHovered() ? theme::kAccentPressed : theme::kAccent), kKnobRadius, kKnobLine);
}

bool UI_Slider::UI_DoMouseEvent(const MouseEvent& event) {
  if (event.action == Action::kDown) {
    UI_GainKeyboardFocus(FocusReason::kPointer);
    // A drag that is still open is closed first, so that its handler hears an end before the next
    // kBegins.
    EndDrag(InteractionPhase::kEnds);
    beforeDrag_ = GetValue();
    SetValue(ValueAt(event.position));
    FireInteraction(InteractionPhase::kBegins);
    return true;
  }
  if (!beforeDrag_ || (event.action != Action::kDrag && event.action != Action::kUp)) return false;
  SetValue(ValueAt(event.position));
  event.action == Action::kUp ? EndDrag(InteractionPhase::kEnds) : FireInteraction(InteractionPhase::kContinues);
  return true;
}

void UI_Slider::EndDrag(InteractionPhase phase) {
  // Cleared before the handler runs, so a handler that takes the focus away comes back here
  // through UI_FocusChanged and finds nothing to end.
  const auto before = std::exchange(beforeDrag_, std::nullopt);
  if (!before) return;
  if (phase == InteractionPhase::kCancelled) SetValue(*before);
  FireInteraction(phase);
}

void UI_Slider::Step(int direction) {
  // Starts from the far end and narrows down to the nearest tick beyond the value. With ticks
  // worth 0, 25, 50 and 100 and a value of 30, Step(1) goes from 100 to 50. kTolerance skips the
  // tick that the value already sits on.
  double next = direction > 0 ? maximum_ : minimum_;
  for (const float tick : ticks_) {
    const double value = ValueOfTick(tick);
    if ((value - GetValue()) * direction > kTolerance && (next - value) * direction > 0) next = value;
  }
  Commit(next);
}

bool UI_Slider::UI_DoKeyboardEvent(const KeyEvent& event) {
  // Keys are swallowed during a drag, so that none but Escape can change the value under the
  // pointer.
  if (beforeDrag_) {
    if (event.key == Key::kEscape) EndDrag(InteractionPhase::kCancelled);
    return true;
  }
  switch (event.key) {
    case Key::kLeft:
    case Key::kDown: Step(-1); return true;
    case Key::kRight:
    case Key::kUp: Step(1); return true;
    case Key::kHome: Commit(minimum_); return true;
    case Key::kEnd: Commit(maximum_); return true;
    default: return false;
  }
}

void UI_Slider::UI_FocusChanged(bool gained) {
  UI_Invalidate();
  if (!gained) EndDrag(InteractionPhase::kEnds);
}

std::vector<std::string> UI_Slider::UI_Describe() const { return {StringUtils::FormatNumber(GetValue()).Utf8()}; }

UI_UnitNumberEdit::UI_UnitNumberEdit() : edit_(UI_Add<UI_TextEdit>({})) {
  SetWantsKeyboardFocus(false);
  edit_.NotifyWhenChanged([this] { CommitText(); });
}

void UI_UnitNumberEdit::SetValue(double value) {
  UI_InteractiveControlView::SetValue(value);
  edit_.SetValue(StringUtils::FormatNumber(GetValue(), decimalPlaces_));
}

void UI_UnitNumberEdit::CommitText() {
  const std::string text = edit_.GetValue().StripWhiteSpace().Utf8();
  const char* const last = text.data() + text.size();
  double number = 0;
  const auto [end, error] = std::from_chars(text.data(), last, number, std::chars_format::fixed);
  // The whole text must be a plain decimal number: "1e3" and "1,5" leave characters unread, an
  // empty field is an error, and "inf" parses but is not finite. In those cases the current value
  // is committed, which reports no change.
  Commit(error == std::errc() && end == last && std::isfinite(number) ? number : GetValue());
}

bool UI_UnitNumberEdit::UI_DoKeyboardEvent(const KeyEvent& event) {
  if (event.key != Key::kUp && event.key != Key::kDown) return false;
  // Typed text counts before the step: 20 typed over 5, then Up, gives 21, or 30 with Shift.
  if (edit_.IsEdited()) CommitText();
  Commit(GetValue() + (event.key == Key::kUp ? 1 : -1) * (event.modifiers.shift ? kLargeStep : 1));
  return true;
}

UI_ScrollView::UI_ScrollView() : content_(UI_Add<UI_SubView>({})), scrollBar_(UI_Add<UI_ScrollBar>({})) {
  scrollBar_.NotifyWhenChanged([this] {
    content_.UI_SetLocalRectF(content_.UI_GetBounds().MovedTo({0, -scrollBar_.GetOffset()}));
  });
}

void UI_ScrollView::SetContentRectF(const KvRect& rect) {
  content_.UI_SetLocalRectF(rect.MovedTo({0, -scrollBar_.GetOffset()}));
  UI_SizeChanged(UI_GetLocalRectF());
}

void UI_ScrollView::UI_SizeChanged(const KvRect& frame) {
  scrollBar_.UI_SetLocalRectF({frame.Width() - scrollBarSize_, 0, frame.Width(), frame.Height()});
  scrollBar_.SetExtent(content_.UI_GetBounds().Height(), frame.Height());
  scrollBar_.UI_Show(scrollBar_.IsNeeded());
}

void UI_ScrollView::Reveal(const UI_Node& descendant) {
  if (!content_.UI_Contains(&descendant)) return;
  // Not flush with the edge, where it would look cut off.
  constexpr KvReal kBreathingSpace = 8;
  const KvReal contentTop = content_.UI_GetGlobalRect().top;
  const KvRect rect = descendant.UI_GetGlobalRect();
  // Both rects are global and shift alike with scrolling, so the difference is a place within the
  // content.
  scrollBar_.Reveal(rect.top - contentTop - kBreathingSpace, rect.bottom - contentTop + kBreathingSpace);
}

bool UI_ScrollView::UI_DoMouseEvent(const MouseEvent& event) {
  if (event.action == Action::kWheel) scrollBar_.Wheel(event);
  return event.action == Action::kWheel;
}

std::optional<UI_Node::ItemPlace> UI_ScrollView::UI_RevealItem(const std::string& text) {
  for (const NodePtr& row : content_.UI_GetChildren()) {
    if (!row->UI_IsShown() || std::ranges::count(row->UI_Describe(), text) == 0) continue;
    scrollBar_.Reveal(row->UI_GetLocalRectF().top, row->UI_GetLocalRectF().bottom);
    // Read after scrolling, so that the place is where the row now stands.
    return ItemPlace{row->UI_GetGlobalRect(), row.get()};
  }
  return std::nullopt;
}

void RevealInScrollViews(const UI_Node& node) {
  // Goes from the innermost scroll view outwards; each reads the node's rect anew, after the inner
  // ones have moved it.
  for (UI_Node* parent = node.UI_GetParent(); parent; parent = parent->UI_GetParent()) {
    if (auto* scroller = dynamic_cast<UI_ScrollView*>(parent)) scroller->Reveal(node);
  }
}

UI_PopupModalDialog::UI_PopupModalDialog(std::string name) {
  UI_SetNodeID(std::move(name));
  UI_SetBackground(theme::kPanel);
}

bool UI_PopupModalDialog::UI_DoKeyboardEvent(const KeyEvent& event) {
  if (event.key != Key::kReturn) return UI_Window::UI_DoKeyboardEvent(event);
  Close();
  return true;
}

}  // namespace qynui
