#pragma once

#include <optional>

#include "folvane/text/composition.h"
#include "folvane/text/selection.h"
#include "folvane/ui/controls.h"
#include "folvane/widgets/control_view.h"

/// The widget that shows the page with its one frame. Other host services add to it with `.addTo`.
inline constexpr ClassID kStoryViewBoss = NamedID("StoryViewBoss");

/// What accompanies the selection on the page.
class StoryAdornment {
 public:
  virtual void PageShown(bool shown) = 0;

  /// The selection, the story or the installed fonts have changed.
  virtual void SelectionChanged(ClassID change) = 0;

  /// Scrolled or resized.
  virtual void PageMoved(bool resized) = 0;

  /// Over the selection and under the text.
  virtual void Draw(qynui::Painter& painter) const = 0;

 protected:
  ~StoryAdornment() = default;
};

/// Draws the story, and lets the user select and type. A click beside the text selects the frame, and one beside the
/// page nothing.
class StoryNode final : public qynui::UI_Node {
 public:
  StoryNode();

  /// The story, the selection or the installed fonts have changed.
  void Refresh(bool recompose);

  /// Not owned; null for none.
  void SetAdornment(StoryAdornment* adornment) { adornment_ = adornment; }

  /// The lines that are in view, wholly or in part.
  RangeData VisibleRange() const;

  // In this node's coordinates.
  KvRect FrameRect() const;
  std::vector<KvRect> RectsOf(RangeData range) const;
  KvRect CaretAt(TextIndex index) const;

  void UI_Draw(qynui::Painter& painter) override;
  bool UI_DoMouseEvent(const qynui::MouseEvent& event) override;
  bool UI_DoKeyboardEvent(const qynui::KeyEvent& event) override;
  bool UI_WantsKeyboardFocus() const override { return true; }
  void UI_FocusChanged(bool) override { UI_Invalidate(); }
  void UI_SizeChanged(const KvRect& frame) override;
  qynui::Cursor UI_GetCursor() const override;

  /// One line for each paragraph.
  std::vector<std::string> UI_Describe() const override;

  /// Finds a piece of the text.
  std::optional<ItemPlace> UI_RevealItem(const std::string& text) override;

 private:
  const Composition& Composed() const;
  KvRect PageRect() const;
  KvReal PageLeft() const;
  KvReal FrameWidth() const;
  void UpdateExtents();
  /// Scrolls as little as it takes to show a place in this node's coordinates.
  void Reveal(const KvRect& place);
  KvMatrix FrameToView() const;
  TextIndex IndexAt(KvPoint global) const;

  void Press(const qynui::MouseEvent& event);
  void MoveCaret(TextIndex caret, bool extend);
  std::optional<TextIndex> CaretAfter(qynui::Key key, bool extend) const;
  void DrawSelection(qynui::Painter& painter) const;

  const Ref<ITextSelection> selection_ = QuerySelection<ITextSelection>();
  const Ref<ITextModel> story_ = selection_->QueryStory();
  qynui::UI_ScrollBar& scrollBar_;
  qynui::UI_ScrollBar& acrossBar_;
  StoryAdornment* adornment_ = nullptr;
  mutable std::optional<Composition> composition_;
  mutable std::uint64_t composedAt_ = 0;
  TextIndex anchor_ = 0;  ///< The end of the selection that stays.
};
