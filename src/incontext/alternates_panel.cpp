/*
 * Draws the cells of the alternates popup and handles the mouse over them. Cells hold no data of
 * their own: DataOf finds the shared data on a parent, and the widget ID of a cell picks its glyph
 * when alternates are shown. A press applies the choice and the release closes the popup, while
 * the expand cell opens the glyphs panel and closes the popup on the press. Rolling over a cell
 * moves the highlight, which FillCell turns into a background colour.
 */
#include "analytics.h"
#include "folvane/incontext/alternates_data.h"
#include "folvane/incontext/popup.h"
#include "folvane/text/glyph_utils.h"
#include "folvane/widgets/control_data.h"
#include "folvane/widgets/event_handler.h"
#include "plugin/factory.h"

namespace {

using qynui::MouseEvent;
using qynui::Painter;

constexpr KvColor kCellBackground{0.9, 0.9, 0.9};
constexpr KvColor kCellHighlight{0.71, 0.84, 1.0};
constexpr KvColor kGlyphColor{};
constexpr KvColor kArrowColor{0.3, 0.3, 0.3};
constexpr KvReal kBorderWidth = 1;

Ref<ICharacterAlternatesData> DataOf(AnyInterface cell) { return QueryParentFor<ICharacterAlternatesData>(cell); }

/// Leaves the right edge to the separator.
void FillCell(Painter& painter, const IControlView& cell) {
  KvRect area = cell.GetBounds();
  painter.FillRect(area, theme::kBorder);
  // Narrows the second fill by one unit, so the border colour stays visible as a stripe; a cell 30
  // wide gets 29 of background.
  area.right -= kBorderWidth;
  painter.FillRect(area, cell.IsHilited() ? kCellHighlight : kCellBackground);
}

class CharacterAlternatesPanelView final : public QYControlView {
 public:
  using QYControlView::QYControlView;

  void QY_Draw(Painter& painter) const override {
    painter.StrokeRect(GetBounds(), theme::kBorder, 0, kBorderWidth);
    // Clipped after the stroke, since the inset would cut off the border itself.
    painter.Clip(GetBounds().Inset(kBorderWidth, kBorderWidth));
  }
};
PERSISTENT_IMPLEMENTATION(CharacterAlternatesPanelView);

/// Goes by the name of its suggestion, or by the number of its glyph.
class CellNode final : public qynui::UI_Node {
 public:
  KvString UI_GetToolTip() const override {
    using enum ICharacterAlternatesData::Suggestion;
    switch (DataOf(GetWidgetFromUI_Node(*this))->GetSuggestion()) {
      case kFraction: return "Apply OT fraction"_key;
      case kOrdinal: return "Apply OT ordinal"_key;
      case kLigature: return "Apply OT ligatures"_key;
      case kDiscretionaryLigature: return "Apply OT discretionary ligatures"_key;
      // Without a suggestion there is no tooltip; for alternates UI_Describe gives the glyph
      // number instead.
      default: return {};
    }
  }

  std::vector<std::string> UI_Describe() const override {
    const Ref cell = GetWidgetFromUI_Node(*this);
    // Both branches return one entry, which UI_RevealItem relies on when it calls front().
    if (!DataOf(cell)->ShowsAlternates()) return {UI_GetToolTip().Translated().Utf8()};
    return {std::to_string(DataOf(cell)->GetAlternateGlyph(AlternateIndexOf(cell->GetWidgetID())))};
  }

  std::optional<ItemPlace> UI_RevealItem(const std::string& text) override {
    return UI_Describe().front() == text ? std::optional(ItemPlace{UI_GetGlobalRect(), this}) : std::nullopt;
  }
};

class CharacterAlternatesView final : public QYHostedWidgetView<CellNode> {
 public:
  using QYHostedWidgetView::QYHostedWidgetView;

  void QY_Draw(Painter& painter) const override {
    FillCell(painter, *this);
    const Ref data = DataOf(this);
    if (!data || !data->GetFace()) return;
    const auto [font, baseline] = UtilsBoss::QueryUtils<IGlyphUtils>()->FitFont(data->GetFace(), kAlternateCellSize);
    if (!data->ShowsAlternates()) {
      // A suggestion 20 wide in a cell of 30 starts at 5.
      const KvReal x = (GetBounds().Width() - data->GetSuggestionWidth()) / 2;
      painter.DrawGlyphs(data->GetSuggestionGlyphs(), font, {x, baseline}, kGlyphColor);
      return;
    }

    const GlyphID glyph[] = {data->GetAlternateGlyph(AlternateIndexOf(GetWidgetID()))};
    // A cell past the end of the list keeps its background and draws nothing more.
    if (glyph[0] == ICharacterAlternatesData::kNoGlyph) return;
    // Centred by its advance in the fitting box, with its ink inside the cell: a swash's tail may reach past it.
    constexpr KvReal kInkMargin = 1;
    const KvReal centred = (kAlternateCellSize - qynui::MeasureGlyphs(glyph, font)) / 2;
    // The right limit leaves out the separator as well as the margin, two units in all, against
    // one on the left.
    const auto [fitted, x] =
        qynui::FitGlyphBetween(glyph[0], font, centred, kInkMargin, kAlternateCellSize - kBorderWidth - kInkMargin);
    painter.DrawGlyphs(glyph, fitted, {x, baseline}, kGlyphColor);
  }
};
PERSISTENT_IMPLEMENTATION(CharacterAlternatesView);

class ExpandAlternatesView final : public QYControlView {
 public:
  using QYControlView::QYControlView;

  void QY_Draw(Painter& painter) const override {
    FillCell(painter, *this);
    painter.DrawIcon("expand-alternates", GetBounds(), kArrowColor);
  }
};
PERSISTENT_IMPLEMENTATION(ExpandAlternatesView);

class CharacterAlternateRollOver final : public CKvUnknown<IMouseRollOver> {
 public:
  using CKvUnknown::CKvUnknown;

  void RollIn() override {
    // Repeated entry changes nothing until RollOut has reset the flag.
    if (std::exchange(isRolledIn_, true)) return;
    // Goes through all widgets of the panel, so that a neighbour still highlighted is cleared even
    // if its own RollOut has not come.
    for (const auto& cell : RelatedWidget<IPanelControlData>(this, kAlternatesPanelWidgetID)->GetWidgets())
      cell->Hilite(IsSameBoss(cell, this));
  }

  void RollMove() override {}

  void RollOut() override {
    // Clears this cell alone, and only after a RollIn.
    if (std::exchange(isRolledIn_, false)) Query<IControlView>(this)->Hilite(false);
  }

 private:
  bool isRolledIn_ = false;
};
IMPLEMENTATION(CharacterAlternateRollOver);

class CharacterAlternatesEH final : public QYControlEventHandler {
 public:
  using QYControlEventHandler::QYControlEventHandler;

  bool LButtonDn(const MouseEvent&) override {
    UtilsBoss::QueryUtils<IGlyphApplyUtils>()->Apply(*DataOf(this), Query<IControlView>(this)->GetWidgetID());
    return true;
  }

  bool LButtonUp(const MouseEvent&) override {
    // Waits for the release, because closing on the press would take away the cell that is still
    // to get it.
    if (const Ref window = QueryParentFor<IWindow>(this)) window->CloseWindow();
    return true;
  }
};
IMPLEMENTATION(CharacterAlternatesEH);

class ExpandAlternatesEH final : public QYControlEventHandler {
 public:
  using QYControlEventHandler::QYControlEventHandler;

  bool LButtonDn(const MouseEvent&) override {
    const Ref popups = QueryInContextUI();
    // If the panel can't be shown, the popup still logs the event and closes.
    if (const Ref panel = popups ? popups->ShowGlyphsPanel() : nullptr) {
      FindWidget<ITextControlData>(panel, kGlyphsSearchWidgetID)->SetString({});
      const Ref subsets = FindWidget<IStringListControlData>(panel, kGlyphsSubsetWidgetID);
      Query<IDropDownListController>(subsets)->Select(subsets->GetIndex("Alternates for Current Selection"_key));
    }
    // Comes before CloseWindow, as DataOf looks up the data through the parents of this cell.
    LogOnContextUI(DataOf(this)->HasCharacterAlternates() ? "SingleCharAlternate" : "WordSelectionAlternate",
                   "OpenedGlyphsPanel");
    QueryParentFor<IWindow>(this)->CloseWindow();
    return true;
  }
};
IMPLEMENTATION(ExpandAlternatesEH);

}  // namespace
