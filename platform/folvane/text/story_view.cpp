/*
 * Shows the story on a scrolling page and turns mouse and keys into selections and typing.
 * Composed lays the text out when it is first needed after a change; drawing, hit tests and caret
 * moves all ask it, and FrameToView takes its measures to the view. Arrow keys, clicks and drags
 * end in MoveCaret, which selects from anchor_ to the caret and scrolls there. The observer at the
 * end redraws the node on each notification and passes it on to the adornment.
 */
#include "folvane/text/story_view.h"

#include <cmath>

#include "folvane/fonts/font_mgr.h"
#include "folvane/incontext/popup.h"
#include "folvane/object/implementations.h"
#include "folvane/object/observer.h"
#include "folvane/widgets/resource.h"

using qynui::Key;
using qynui::MouseEvent;
using Kind = ITextSelection::Kind;

namespace {

constexpr KvReal kZoom = 2;
constexpr KvReal kPasteboardMargin = 28;
constexpr KvReal kPageMargin = 56;
constexpr KvReal kLeastFrameHeight = 120;  // In points.
/// In points. The page keeps its size: at the window's first size it just fills the view, and in a narrower one the
/// view scrolls.
constexpr KvReal kFrameWidth = 407.5;
// 407.5 * 2 + 2 * 56 = 927 in the view.
constexpr KvReal kPageWidth = kFrameWidth * kZoom + 2 * kPageMargin;
/// How much of the text beside the caret comes into view with it.
constexpr KvReal kCaretRoom = 24;
constexpr KvReal kHandleSize = 7;

// The corners are rounded and not the size, so rects that touch in the frame still touch in the
// view.
KvRect Transformed(const KvRect& rect, const KvMatrix& matrix) {
  const KvPoint first = matrix.Transform(rect.Origin());
  const KvPoint last = matrix.Transform({rect.right, rect.bottom});
  return {std::round(first.x), std::round(first.y), std::round(last.x), std::round(last.y)};
}

}  // namespace

StoryNode::StoryNode()
    : scrollBar_(UI_Add<qynui::UI_ScrollBar>({})),
      acrossBar_(UI_Add<qynui::UI_ScrollBar>({}, qynui::UI_ScrollBar::Axis::kHorizontal)) {
  for (qynui::UI_ScrollBar* bar : {&scrollBar_, &acrossBar_}) {
    bar->NotifyWhenChanged([this] {
      UI_Invalidate();
      if (adornment_) adornment_->PageMoved(false);
    });
  }
}

void StoryNode::Refresh(bool recompose) {
  // Without a previous composition nothing is carried over, and all paragraphs are composed again.
  // A change of the story needs no reset, since Composed compares the change count itself.
  if (recompose) composition_.reset();
  UI_Invalidate();
}

void StoryNode::UI_SizeChanged(const KvRect& frame) {
  scrollBar_.UI_SetLocalRectF({frame.Width() - theme::kScrollBarWidth, 0, frame.Width(), frame.Height()});
  acrossBar_.UI_SetLocalRectF(
      {0, frame.Height() - theme::kScrollBarWidth, frame.Width() - theme::kScrollBarWidth, frame.Height()});
  UpdateExtents();
  UI_Invalidate();
  if (adornment_) adornment_->PageMoved(true);
}

void StoryNode::UpdateExtents() {
  scrollBar_.SetExtent(PageRect().Height() + 2 * kPasteboardMargin, UI_GetBounds().Height());
  acrossBar_.SetExtent(kPageWidth + 2 * kPasteboardMargin, UI_GetBounds().Width());
}

KvReal StoryNode::FrameWidth() const { return kFrameWidth; }

KvReal StoryNode::PageLeft() const {
  // A view that is wider than the page shows it in the middle.
  const KvReal room = UI_GetBounds().Width() - kPageWidth - 2 * kPasteboardMargin;
  // In a view 1200 wide, 1200 - 927 - 56 leaves 217, and the page begins at 28 + 109 = 137. In a
  // narrower view the room is negative and counts as 0, so that only the bar moves the page.
  return kPasteboardMargin + std::max(0.0, std::round(room / 2)) - acrossBar_.GetOffset();
}

// The reference lasts until the next composition and must not be kept across an edit.
const Composition& StoryNode::Composed() const {
  if (!composition_ || composedAt_ != story_->GetChangeCount()) {
    // A change composes again only the paragraphs that it touched.
    std::optional<Composition> previous = std::exchange(composition_, std::nullopt);
    // The old composition was moved out first, so it can still be read while the new one is built
    // in its place.
    composition_.emplace(*story_, FrameWidth(), previous ? &*previous : nullptr);
    composedAt_ = story_->GetChangeCount();
  }
  return *composition_;
}

KvMatrix StoryNode::FrameToView() const {
  const KvReal top = kPasteboardMargin + kPageMargin - scrollBar_.GetOffset();
  // The frame's own matrix comes first, then the zoom and the place on the page. Unscrolled, the
  // page's text area begins at 28 + 56 = 84 from the top.
  return story_->InnerToPasteboardMatrix().Then({kZoom, 0, 0, kZoom, PageLeft() + kPageMargin, top});
}

KvRect StoryNode::FrameRect() const {
  return Transformed({0, 0, FrameWidth(), std::max(Composed().Height(), kLeastFrameHeight)}, FrameToView());
}

KvRect StoryNode::PageRect() const {
  const KvReal top = kPasteboardMargin - scrollBar_.GetOffset();
  KvRect page{PageLeft(), top, PageLeft() + kPageWidth, top + UI_GetBounds().Height() - 2 * kPasteboardMargin};
  // The page fills the height of the view and grows as soon as the frame and its margin need more.
  page.bottom = std::max(page.bottom, FrameRect().bottom + kPageMargin);
  return page;
}

std::vector<KvRect> StoryNode::RectsOf(RangeData range) const {
  std::vector<KvRect> rects = Composed().RectsOf(range);
  for (KvRect& rect : rects) rect = Transformed(rect, FrameToView());
  return rects;
}

KvRect StoryNode::CaretAt(TextIndex index) const { return Transformed(Composed().CaretAt(index), FrameToView()); }

TextIndex StoryNode::IndexAt(KvPoint global) const {
  const KvMatrix view = FrameToView();
  const KvPoint point = UI_FromGlobal(global);
  // Undoes FrameToView for scale and shift. The matrix entries b and c take no part.
  return Composed().IndexAt({(point.x - view.e) / view.a, (point.y - view.f) / view.d});
}

RangeData StoryNode::VisibleRange() const {
  const KvRect view = UI_GetGlobalRect();
  const RangeData first = Composed().LineOf(IndexAt(view.Origin()));
  const RangeData last = Composed().LineOf(IndexAt({view.left, view.bottom}));
  // The end of a line is where the End key puts the caret, so one is added to take in the
  // character there.
  return {first.start, last.end + 1};
}

void StoryNode::UI_Draw(qynui::Painter& painter) {
  // The story may have grown since the last drawing. The bars learn of it before their offsets
  // enter the rects below.
  UpdateExtents();
  const KvRect page = PageRect();
  painter.FillRect(UI_GetBounds(), theme::kPasteboard);
  // Grown by one pixel and moved down by one, the border shows one pixel at the sides, two at the
  // bottom and none at the top.
  painter.FillRect(page.Inset(-1, -1).MovedBy({0, 1}), theme::kBorder);
  painter.FillRect(page, theme::kField);
  const KvMatrix view = FrameToView();
  const cairo_matrix_t matrix{view.a, view.b, view.c, view.d, view.e, view.f};
  {
    // The selection shows over a missing font's mark, so that the user sees what is selected.
    const auto saved = painter.Save();
    cairo_transform(painter.Context(), &matrix);
    Composed().DrawMissingFontMarks(painter.Context());
  }
  DrawSelection(painter);
  if (adornment_) adornment_->Draw(painter);

  // The text is drawn last, so that the fill of the selection does not cover it.
  const auto saved = painter.Save();
  cairo_transform(painter.Context(), &matrix);
  Composed().Draw(painter.Context());
}

void StoryNode::DrawSelection(qynui::Painter& painter) const {
  const KvRect frame = FrameRect().Inset(-1, -1);
  painter.StrokeRect(frame, selection_->GetKind() == Kind::kFrame ? theme::kAccent : theme::kHighlight);
  if (selection_->GetKind() == Kind::kFrame) {
    // The right and bottom corners step back by one, so that each handle is centred on a pixel of
    // the frame's outline.
    for (const KvPoint corner : {frame.Origin(),
                                 {frame.right - 1, frame.top},
                                 {frame.left, frame.bottom - 1},
                                 {frame.right - 1, frame.bottom - 1}}) {
      const KvRect handle = KvRect::At(corner, {1, 1}).Centered({kHandleSize, kHandleSize});
      painter.FillRect(handle, theme::kField);
      painter.StrokeRect(handle, theme::kAccent);
    }
  }
  if (selection_->GetKind() != Kind::kText) return;

  const RangeData range = selection_->GetRange();
  for (const KvRect& rect : RectsOf(range)) painter.FillRect(rect, theme::kSelection);
  if (!range.IsEmpty()) return;
  const KvRect caret = CaretAt(range.start);
  painter.FillRect(KvRect::At(caret.Origin(), {1, caret.Height()}),
                   UI_HasKeyboardFocus() ? theme::kText : theme::kTextDisabled);
}

qynui::Cursor StoryNode::UI_GetCursor() const {
  return FrameRect().Contains(UI_FromGlobal(qynui::GetPointerPosition())) ? qynui::Cursor::kText
                                                                          : qynui::Cursor::kArrow;
}

bool StoryNode::UI_DoMouseEvent(const MouseEvent& event) {
  if (event.action == MouseEvent::Action::kWheel) (event.modifiers.shift ? acrossBar_ : scrollBar_).Wheel(event);
  if (event.action == MouseEvent::Action::kDown) Press(event);
  // After a double click the count is 2, so a small movement of the pointer does not destroy the
  // selected word.
  if (event.action == MouseEvent::Action::kDrag && selection_->GetKind() == Kind::kText && event.clicks == 1)
    MoveCaret(IndexAt(event.position), true);
  return true;
}

void StoryNode::Press(const MouseEvent& event) {
  // A field that loses the focus commits to the selection as it was.
  UI_GainKeyboardFocus(qynui::FocusReason::kPointer);
  constexpr KvReal kReach = 6;
  const KvPoint point = UI_FromGlobal(event.position);
  // Up to 6 pixels outside the frame still count as text, so a press just beside a line sets the
  // caret. Further out, the page selects the frame and the pasteboard deselects.
  if (!FrameRect().Inset(-kReach, -kReach).Contains(point))
    return PageRect().Contains(point) ? selection_->SelectFrame() : selection_->DeselectAll();

  const TextIndex index = IndexAt(event.position);
  if (event.clicks == 1) return MoveCaret(index, event.modifiers.shift);
  // IndexAt answers a caret position, which can lie to the right of the pointer. If caret 5 does,
  // the character under the pointer is 4.
  const TextIndex under = point.x < CaretAt(index).left && index > 0 ? index - 1 : index;
  selection_->SelectText(event.clicks == 2 ? story_->FindWordRange(under) : story_->ParagraphsOf({index, index}));
}

void StoryNode::MoveCaret(TextIndex caret, bool extend) {
  const RangeData range = selection_->GetRange();
  // Callers may pass a caret one step outside the story, as CaretAfter does with -1 for the left
  // arrow at the start.
  caret = std::clamp(caret, 0, story_->WholeRange().end);
  // The anchor is the end that stays while the other moves. After a double click it may match
  // neither end: with the word 4..9 and the anchor at 6, it moves to 4, and a shift click at 12
  // selects 4..12.
  if (!extend || selection_->GetKind() != Kind::kText) {
    anchor_ = caret;
  } else if (anchor_ != range.start && anchor_ != range.end) {
    anchor_ = range.start;
  }
  selection_->SelectText({std::min(anchor_, caret), std::max(anchor_, caret)});
  Reveal(CaretAt(caret).Inset(-kCaretRoom, 0));
}

void StoryNode::Reveal(const KvRect& place) {
  // The rect has the scroll offsets already taken off. Adding them gives the place within the
  // whole content, which does not change with scrolling.
  const KvRect shown = place.MovedBy({acrossBar_.GetOffset(), scrollBar_.GetOffset()});
  // Each bar that shows covers the edge of the view that it runs along.
  scrollBar_.Reveal(shown.top, shown.bottom + (acrossBar_.IsNeeded() ? theme::kScrollBarWidth : 0));
  acrossBar_.Reveal(shown.left, shown.right + (scrollBar_.IsNeeded() ? theme::kScrollBarWidth : 0));
}

std::optional<TextIndex> StoryNode::CaretAfter(Key key, bool extend) const {
  const RangeData range = selection_->GetRange();
  // The caret is the end opposite the anchor: for 3..8 it is 3 when the anchor is 8, and otherwise
  // 8.
  const TextIndex caret = anchor_ == range.end ? range.start : range.end;
  // Without shift, an arrow first closes the selection at its edge: from 3..8, left goes to 3 and
  // right to 8.
  const bool collapses = !extend && !range.IsEmpty();
  switch (key) {
    case Key::kLeft: return collapses ? range.start : caret - 1;
    case Key::kRight: return collapses ? range.end : caret + 1;
    case Key::kUp: return Composed().MoveVertically(caret, -1);
    case Key::kDown: return Composed().MoveVertically(caret, 1);
    case Key::kHome: return Composed().LineOf(caret).start;
    case Key::kEnd: return Composed().LineOf(caret).end;
    default: return std::nullopt;
  }
}

bool StoryNode::UI_DoKeyboardEvent(const qynui::KeyEvent& event) {
  // Answering false leaves key chords with command or option unhandled here.
  if (selection_->GetKind() != Kind::kText || event.modifiers.command || event.modifiers.option) return false;
  if (const auto caret = CaretAfter(event.key, event.modifiers.shift)) {
    MoveCaret(*caret, event.modifiers.shift);
    return true;
  }

  const bool deletes = event.key == Key::kBackspace || event.key == Key::kDelete;
  if (!deletes && event.key != Key::kReturn && event.text.empty()) return false;
  if (const RangeData range = selection_->GetRange(); deletes && range.IsEmpty()) {
    // With a bare caret, deleting selects the neighbouring character and types an empty text over
    // it. At either end of the story SelectText clamps the range, which stays empty.
    selection_->SelectText(event.key == Key::kDelete ? RangeData{range.start, range.end + 1}
                                                     : RangeData{range.start - 1, range.end});
  }
  selection_->TypeText(event.key == Key::kReturn ? std::u32string{kParagraphEnd} : ToUtf32(event.text));
  // Brings the anchor to the new caret and scrolls to it. The range is already selected, so the
  // revision stays as it is and the next letter joins the same undo step.
  MoveCaret(selection_->GetRange().end, false);
  return true;
}

std::vector<std::string> StoryNode::UI_Describe() const {
  std::vector<std::string> lines;
  for (std::u32string_view rest = story_->GetText(); !rest.empty();) {
    // The text closes with a paragraph end, so each round finds one and the loop comes to its end.
    const std::size_t end = rest.find(kParagraphEnd);
    lines.push_back(ToUtf8(rest.substr(0, end)));
    rest.remove_prefix(end + 1);
  }
  return lines;
}

std::optional<qynui::UI_Node::ItemPlace> StoryNode::UI_RevealItem(const std::string& text) {
  const std::u32string wanted = ToUtf32(text);
  const std::size_t start = story_->GetText().find(wanted);
  // An empty text would be found at 0 and cover no rect, so it is refused as well.
  if (wanted.empty() || start == std::u32string_view::npos) return std::nullopt;
  const RangeData range{static_cast<TextIndex>(start), static_cast<TextIndex>(start + wanted.size())};
  Reveal(RectsOf(range).front());
  // The rects are asked for again, because Reveal may have scrolled them elsewhere.
  return ItemPlace{RectsOf(range).front().MovedBy(UI_GetGlobalRect().Origin())};
}

namespace {

constexpr ImplementationID kStoryViewImpl = NamedID("StoryView");
constexpr ImplementationID kStoryViewObserverImpl = NamedID("StoryViewObserver");

const BossTable kBosses{{.id = kStoryViewBoss,
                         .parent = kPanelWidgetBoss,
                         .with = {{IControlView::kIID, kStoryViewImpl}, {IObserver::kIID, kStoryViewObserverImpl}}}};

using StoryView = QYHostedWidgetView<StoryNode>;
HOST_IMPLEMENTATION(StoryView);

class StoryViewObserver final : public CObserver {
 public:
  using CObserver::CObserver;

  void AutoAttach() override {
    Observe(QuerySelection<ITextSelection>(), ITextSelection::kIID);
    Observe(GetExecutionContextSession(), IFontMgr::kIID);
    // The node gets the adornment before that is told of the page, so both can reach each other
    // from the first call.
    GetNodeOf<StoryNode>(this)->SetAdornment(&Adornment());
    Adornment().PageShown(true);
  }

  void AutoDetach() override {
    // The reverse of AutoAttach: the adornment hears of it first, and then the node forgets the
    // pointer, so that later drawing no longer reaches it.
    Adornment().PageShown(false);
    GetNodeOf<StoryNode>(this)->SetAdornment(nullptr);
    CObserver::AutoDetach();
  }

  void Update(const Notification& notification) override {
    // Only a change of fonts drops the layout here. The node comes first, so an adornment that
    // asks for a position gets one from the new layout.
    GetNodeOf<StoryNode>(this)->Refresh(notification.change == kFontsChangedMsg);
    Adornment().SelectionChanged(notification.change);
  }

 private:
  // The cast to a reference throws when the boss carries another kind of IInContextUI.
  StoryAdornment& Adornment() const { return dynamic_cast<StoryAdornment&>(*Query<IInContextUI>(this)); }
};
HOST_IMPLEMENTATION(StoryViewObserver);

}  // namespace
