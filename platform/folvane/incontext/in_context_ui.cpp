/*
 * Attaches OpenType controls to a story view: a margin icon for a selected frame, popups for
 * selected text, and the drawing of feature highlights. Changes to the selection or the page close
 * what no longer fits and start a timer, whose Refresh decides from the current selection what to
 * show. `current` refers to the object of the page that is shown; the popup windows, the highlight
 * command and QueryInContextUI reach it through that pointer, so without a shown page they have
 * nothing to act on.
 */
#include <cmath>

#include "folvane/incontext/alternates_data.h"
#include "folvane/incontext/glyphs_panel.h"
#include "folvane/incontext/highlight_data.h"
#include "folvane/incontext/popup.h"
#include "folvane/object/data.h"
#include "folvane/object/implementations.h"
#include "folvane/object/observer.h"
#include "folvane/object/timer.h"
#include "folvane/text/story_view.h"
#include "folvane/widgets/resource.h"

namespace {

using namespace std::chrono_literals;
using Kind = ITextSelection::Kind;

constexpr ImplementationID kInContextUIImpl = NamedID("InContextUI");
constexpr ImplementationID kShowFeatureHighlightsImpl = NamedID("ShowFeatureHighlights");
constexpr ImplementationID kInContextWindowImpl = NamedID("InContextWindow");

constexpr KvReal kIconSize = theme::kControlHeight;
constexpr KvReal kIconGap = 12;

const BossTable kBosses{
    {.addTo = kStoryViewBoss, .with = {{IInContextUI::kIID, kInContextUIImpl}}},
    {.addTo = kInContextPopupBoss, .with = {{IWindow::kIID, kInContextWindowImpl}}},
    {.id = kShowFeatureHighlightsCmd,
     .with = {{ICommand::kIID, kShowFeatureHighlightsImpl}, {IBoolData::kIID, kBoolDataImpl}}},
};

const StringTable kStrings{{"OpenType features", "", "OpenType 機能"}};

// A null window counts as closed, so members that were never set need no check of their own.
bool IsOpen(const Ref<IWindow>& window) { return window && window->IsOpen(); }

void Close(const Ref<IWindow>& window) {
  if (window) window->CloseWindow();
}

/// Shows a cell for each choice, followed by the last child.
void LayOutAlternates(IControlView& panel, const ICharacterAlternatesData& data) {
  constexpr KvReal kBorder = 1;
  constexpr KvReal kSuggestionPadding = 16;
  // Alternates get cells of the fixed size. A suggestion may widen its cell: a width of 41.3
  // rounds up to 42 and gives 58 with the padding, if that exceeds the fixed size.
  const KvReal cellWidth =
      data.ShowsAlternates() ? kAlternateCellSize
                             : std::max(kAlternateCellSize, std::ceil(data.GetSuggestionWidth()) + kSuggestionPadding);
  const auto children = Query<IPanelControlData>(panel)->GetWidgets();
  KvReal x = kBorder;
  for (const auto& child : children) {
    const bool isCell = child != children.back();
    // The last child is not a cell and stays visible. With a count of 3, the cells with indexes 0
    // to 2 show and later ones are hidden.
    child->Show(!isCell || AlternateIndexOf(child->GetWidgetID()) < data.GetCellCount());
    // A hidden child must not advance x, or it would leave a hole in the row.
    if (!child->IsShown()) continue;
    child->SetFrame(KvRect::At(x, kBorder, isCell ? cellWidth : child->GetFrame().Width(), kAlternateCellSize));
    x = child->GetFrame().right;
  }
  panel.Resize({x, kAlternateCellSize + 2 * kBorder});
}

class InContextUI;
// Weak, so it does not keep a view alive; PageShown sets and clears it.
WeakRef<InContextUI> current;

/// The OpenType icons lie in the margin, where they are in the way of no text.
class InContextUI final : public CKvUnknown<IInContextUI>, public StoryAdornment {
 public:
  explicit InContextUI(IKvUnknown* boss)
      : CKvUnknown(boss), page_(*GetNodeOf<StoryNode>(boss)), frameIcon_(page_.UI_Add<qynui::UI_Button>({})) {
    frameIcon_.UI_SetNodeID("opentype-icon");
    frameIcon_.SetIcon("filter-opentype");
    frameIcon_.UI_SetToolTip("OpenType features"_key);
    // A click on the icon leaves the keyboard focus in the text.
    frameIcon_.SetWantsKeyboardFocus(false);
    frameIcon_.UI_Show(false);
    frameIcon_.NotifyWhenChanged([this] { OpenFrameMenu(); });
  }

  // Dropping the request as well keeps a refresh that is already scheduled from opening the popup
  // again.
  void CloseAlternates() override {
    wantsAlternates_ = false;
    Close(alternates_);
  }

  Ref<IControlView> ShowGlyphsPanel() override {
    Suspend();
    // At most one panel is tracked, so the earlier one closes before its reference is replaced.
    // While the panel is open, Refresh offers no alternates.
    Close(glyphs_);
    const Ref panel = OpenGlyphsPanel(Global(SelectionRect()));
    glyphs_ = Query<IWindow>(panel);
    return panel;
  }

  void ShowHighlights(bool show) {
    showsHighlights_ = show;
    page_.UI_Invalidate();
  }

  /// A popup that took the focus leaves it to the text. The icon comes back after its menu.
  void PopupClosed() {
    // Focus that has already gone to another widget is left there.
    if (!qynui::GetFocus()) page_.UI_GainKeyboardFocus();
    RefreshLater();
  }

  void PageShown(bool shown) override {
    // Cleared before the teardown below, so that RefreshLater starts no timer for a hidden page.
    current = shown ? this : nullptr;
    if (shown) return;
    Suspend();
    Close(glyphs_);
    refreshTimer_.Stop();
    alternates_ = openType_ = glyphs_ = nullptr;
  }

  void SelectionChanged(ClassID change) override {
    // A popup stays while it is what changes the text.
    const bool chosen = IsOpen(alternates_) && alternates_->GetFrameNode().UI_IsHovered();
    // Only a change of the story is excused. A change of the selection closes the popups even when
    // the pointer is over them.
    if (change == kStoryChangedMsg && (chosen || IsMenuOpen())) return;
    CloseAlternates();
    Close(openType_);
    // Set after CloseAlternates, which clears it; the other way round the offer would be lost.
    wantsAlternates_ = true;
    RefreshLater();
  }

  void PageMoved(bool resized) override {
    // The popup was placed for the old position. Its request is cleared too, so scrolling does not
    // bring back alternates until the next change.
    CloseAlternates();
    Broadcast(GetExecutionContextSession(), resized ? kLayoutResizedMsg : kLayoutScrolledMsg, kLayoutViewIID);
    RefreshLater();
  }

  /// Text that is selected has a colour behind it already, so there the highlight is only a line.
  void Draw(qynui::Painter& painter) const override {
    constexpr KvReal kThickness = 2;
    const Ref highlights = Query<IOpenTypeFeatureHLData>(selection_->QueryStory());
    if (!showsHighlights_ || !highlights) return;
    // Ranges are collected and clamped to what is visible, so the work does not grow with the
    // length of the story.
    const RangeData visible = page_.VisibleRange();
    for (const auto& [first, last] : highlights->CollectRanges(visible.start, visible.end)) {
      // `last` belongs to the highlighted run, whereas a range ends before its end: 4 and 6 become
      // 4 to 7, three characters.
      for (const KvRect& rect : page_.RectsOf(RangeData{first, last + 1}.ClampedTo(visible))) {
        if (highlights->GetTrigger() == IOpenTypeFeatureHLData::Trigger::kTextFrame)
          painter.FillRect(rect, theme::kHighlight);
        painter.FillRect({rect.left, rect.bottom - kThickness, rect.right, rect.bottom}, theme::kAccent);
      }
    }
  }

 private:
  // Refresh opens the selection popup with OpenWindow alone, which leaves it unplaced. Only
  // PlaceWindow sets the mark, so an open popup that shows just its icon does not count as a menu.
  bool IsMenuOpen() const { return IsOpen(openType_) && Query<IInContextPopup>(openType_)->IsPlaced(); }
  KvRect Global(const KvRect& rect) const { return rect.MovedBy(page_.UI_GetGlobalRect().Origin()); }

  /// As much of it as is in view.
  KvRect SelectionRect() const {
    if (selection_->GetKind() != Kind::kText) return page_.FrameRect().Intersection(page_.UI_GetBounds());
    // Starting from the caret gives a rectangle even when the range yields none. The final
    // intersection makes it empty if it is out of view.
    KvRect bounds = page_.CaretAt(selection_->GetRange().start);
    for (const KvRect& rect : page_.RectsOf(selection_->GetRange().ClampedTo(page_.VisibleRange())))
      bounds = bounds.Union(rect);
    return bounds.Intersection(page_.UI_GetBounds());
  }

  /// Beside the last line of the selection.
  KvRect IconRect() const {
    // With an icon size of 24, a selection bottom of 100 puts the top at 76, while a bottom of 10
    // gives 0 instead of -14.
    const KvReal top = std::max(SelectionRect().bottom - kIconSize, KvReal{0});
    return KvRect::At(page_.FrameRect().left - kIconGap - kIconSize, top, kIconSize, kIconSize);
  }

  void Suspend() {
    for (const Ref<IWindow>& popup : {alternates_, openType_}) {
      if (IsOpen(popup)) Query<OverriddenEventHandler>(popup)->Suspend();
    }
  }

  // Even without a delay the work goes through the timer, not through a direct call from the
  // notification.
  void RefreshLater(std::chrono::milliseconds delay = 0ms) {
    if (current.Lock()) refreshTimer_.StartOnce(delay, [this] { Refresh(); });
  }

  void Refresh() {
    constexpr auto kDragPollTime = 30ms;
    const bool hasFrame = selection_->GetKind() == Kind::kFrame && ViewTable::Find(kOpenTypeFramePopupView);
    frameIcon_.UI_Show(hasFrame);
    if (hasFrame) frameIcon_.UI_SetLocalRectF(IconRect());
    if (selection_->GetKind() != Kind::kText || selection_->GetRange().IsEmpty()) return;
    // While the mouse is down the selection may still grow, so this polls until the press ends and
    // opens nothing before.
    if (page_.UI_IsPressed()) return RefreshLater(kDragPollTime);
    if (SelectionRect().IsEmpty()) return;

    if (!IsOpen(openType_)) {
      openType_ = CreatePopup(kOpenTypeSelectionPopupView);
      if (openType_) openType_->OpenWindow(Global(IconRect()));
    }
    // The request is used up even if the glyphs panel is open, so closing the panel does not bring
    // up alternates for an old change.
    if (std::exchange(wantsAlternates_, false) && !IsOpen(glyphs_)) OpenAlternates();
  }

  /// Nothing when no plug-in supplies the view.
  Ref<IWindow> CreatePopup(RsrcID view) const {
    if (!ViewTable::Find(view)) return nullptr;
    const Ref popup = CreateWidget(view);
    // PlaceWindow reads the anchor and the area, so both must be set before it runs. They are in
    // global coordinates.
    Query<IInContextPopup>(popup)->SetAnchor(Global(SelectionRect()), page_.UI_GetGlobalRect());
    return Query<IWindow>(popup);
  }

  void OpenAlternates() {
    alternates_ = CreatePopup(kAlternatesPopupView);
    const Ref data = FindWidget<ICharacterAlternatesData>(alternates_, kAlternatesPanelWidgetID);
    if (!data || data->GetCellCount() == 0) return;
    // The layout comes first because PlaceWindow measures the children that are shown. Without
    // cells the window is created but stays closed.
    LayOutAlternates(*Query<IControlView>(data), *data);
    Query<IInContextPopup>(alternates_)->PlaceWindow();
  }

  // Needs the frame view to be registered; Refresh shows the icon only when it is.
  void OpenFrameMenu() {
    openType_ = CreatePopup(kOpenTypeFramePopupView);
    openType_->OpenWindow(Global(IconRect()));
  }

  const Ref<ITextSelection> selection_ = QuerySelection<ITextSelection>();
  // Declared before frameIcon_, which the constructor creates through it.
  StoryNode& page_;
  qynui::UI_Button& frameIcon_;
  // These references can outlive the closing of their windows, so test them with IsOpen and not
  // just for null.
  Ref<IWindow> alternates_;
  Ref<IWindow> openType_;
  Ref<IWindow> glyphs_;
  Timer refreshTimer_;
  bool wantsAlternates_ = false;  ///< They are offered once for each change, so that dismissing them lasts.
  bool showsHighlights_ = false;
};

class InContextWindow final : public QYWindow {
 public:
  using QYWindow::QYWindow;

 private:
  void PlatformWindowClosed() override {
    // The base class finishes closing first; then the page may take the focus and schedule a
    // refresh.
    QYWindow::PlatformWindowClosed();
    if (const Ref popups = current.Lock()) popups->PopupClosed();
  }
};

// The flag lives in the shown page's object, not here. With no page shown the command changes
// nothing.
class ShowFeatureHighlights final : public Command {
 public:
  using Command::Command;

 private:
  void Do() override {
    if (const Ref popups = current.Lock()) popups->ShowHighlights(GetData<IBoolData>(this));
  }
};

HOST_IMPLEMENTATION(InContextUI);
HOST_IMPLEMENTATION(InContextWindow);
HOST_IMPLEMENTATION(ShowFeatureHighlights);

}  // namespace

// Null while no page is shown.
Ref<IInContextUI> QueryInContextUI() { return current.Lock(); }
