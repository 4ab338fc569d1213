/*
 * Shows a floating panel of glyphs for the selected text, and makes the edits that give a
 * character another glyph or switch fractions, ordinals and ligatures. The panel's observer reads
 * the subset, the search text and the selection, has `CollectChoices` turn them into a list, and
 * hands that to the grid. A press in the grid goes through `IGlyphApplyUtils`, which turns it into
 * a command on the active story. A choice holds the index of its character, not the character
 * itself, so the list has to be collected again when the selection changes.
 */
#include "folvane/incontext/glyphs_panel.h"

#include <cmath>

#include "folvane/incontext/alternates_data.h"
#include "folvane/incontext/popup.h"
#include "folvane/object/implementations.h"
#include "folvane/object/observer.h"
#include "folvane/object/stream.h"
#include "folvane/text/glyph_utils.h"
#include "folvane/text/selection.h"
#include "folvane/text/text_utils.h"
#include "folvane/widgets/action.h"
#include "folvane/widgets/control_data.h"

namespace {

using qynui::MouseEvent;

constexpr ImplementationID kGlyphApplyUtilsImpl = NamedID("GlyphApplyUtils");
constexpr ImplementationID kAlternatesPrefsImpl = NamedID("AlternatesPrefs");
constexpr ImplementationID kGlyphGridViewImpl = NamedID("GlyphGridView");
constexpr ImplementationID kGlyphsPanelObserverImpl = NamedID("GlyphsPanelObserver");
constexpr ImplementationID kGlyphsActionsImpl = NamedID("GlyphsActions");
constexpr ClassID kGlyphsActionsBoss = NamedID("GlyphsActionsBoss");
constexpr ActionID kShowGlyphsAction = NamedID("ShowGlyphs");
constexpr RsrcID kGlyphsPanelView = NamedID("GlyphsPanelView");
constexpr WidgetID kGridWidgetID = NamedID("GlyphGrid");
constexpr WidgetID kPreferenceWidgetID = NamedID("AlternatesPreference");

// The values are the positions of the drop-down's items in `kViews`, so both must keep the same
// order.
enum Subset { kShownGlyphs, kAlternates };

// The layout runs from the top down, each rectangle placed from the one above, so a change of
// height moves all that follows. The grid is 8 * 40 = 320 wide and 4 * 40 = 160 high; further rows
// are reached by scrolling. Beside the drop-down, the search box gets what is left of the width:
// 320 - 228 - 8 = 84.
constexpr int kColumns = 8;
constexpr int kRows = 4;
constexpr KvReal kCell = 40;
constexpr KvReal kMargin = 12;
constexpr KvReal kGap = 8;
constexpr KvReal kSubsetWidth = 228;
constexpr KvRect kTitle = KvRect::At(kMargin, kGap, kColumns* kCell, theme::kControlHeight);
constexpr KvRect kControls = kTitle.MovedBy({0, theme::kControlHeight + kGap / 2});
constexpr KvRect kGrid = KvRect::At(kMargin, kControls.bottom + kGap, kColumns* kCell, kRows* kCell);
constexpr KvRect kPreference = kTitle.MovedTo({kMargin, kGrid.bottom + kGap});

const BossTable kBosses{
    {.addTo = kUtilsBoss, .with = {{IGlyphApplyUtils::kIID, kGlyphApplyUtilsImpl}}},
    {.addTo = kSessionPreferencesBoss, .with = {{IAlternatesPrefs::kIID, kAlternatesPrefsImpl}}},
    {.id = kGlyphsActionsBoss, .with = {{IActionComponent::kIID, kGlyphsActionsImpl}}},
};

const ActionTable kActions{{kShowGlyphsAction, kGlyphsActionsBoss, "Glyphs"_key, "Alt+Shift+G"}};

const StringTable kStrings{
    {"Glyphs", "", "字形"},
    {"Glyph ID", "", "字形 ID"},
    {"Glyphs of Current Selection", "", "選択された文字の字形"},
    {"Alternates for Current Selection", "", "選択された文字の異体字"},
    {"Offer alternates beside the selection", "", "選択範囲のそばに異体字を表示"},
};

const ViewTable kViews{
    {kGlyphsPanelView,
     {.boss = kWindowBoss,
      .id = kGlyphsPanelWidgetID,
      .name = "glyphs-panel",
      .frame = {0, 0, kGrid.right + kMargin, kPreference.bottom + kGap},
      .with = {{IObserver::kIID, kGlyphsPanelObserverImpl}},
      .background = theme::kPanel,
      .children = {{.boss = kStaticTextWidgetBoss, .frame = kTitle, .text = "Glyphs"_key, .style = {.bold = true}},
                   {.boss = kDropDownWidgetBoss,
                    .id = kGlyphsSubsetWidgetID,
                    .name = "glyphs-subset",
                    .frame = KvRect::At(kControls.Origin(), {kSubsetWidth, theme::kControlHeight}),
                    .items = {"Glyphs of Current Selection"_key, "Alternates for Current Selection"_key}},
                   {.boss = kEditBoxWidgetBoss,
                    .id = kGlyphsSearchWidgetID,
                    .name = "glyphs-search",
                    .frame = {kMargin + kSubsetWidth + kGap, kControls.top, kControls.right, kControls.bottom},
                    .text = "Glyph ID"_key},
                   {.boss = kBaseWidgetBoss,
                    .id = kGridWidgetID,
                    .name = "glyphs-grid",
                    .frame = kGrid,
                    .with = {{IControlView::kIID, kGlyphGridViewImpl}}},
                   {.boss = kCheckBoxWidgetBoss,
                    .id = kPreferenceWidgetID,
                    .name = "offer-alternates",
                    .frame = kPreference,
                    .text = "Offer alternates beside the selection"_key}}}}};

class GlyphApplyUtils final : public CKvUnknown<IGlyphApplyUtils> {
 public:
  using CKvUnknown::CKvUnknown;

  // `cell` matters only for `kNone`, where it picks one of the alternates for a single character.
  // The other suggestions are switches over the whole range, and applying one again turns it back.
  void Apply(const ICharacterAlternatesData& data, WidgetID cell) const override {
    using enum ICharacterAlternatesData::Suggestion;
    const RangeData range = data.GetRange();
    const AttributeRun first = QueryActiveStory()->GetRunAt(range.start);
    switch (data.GetSuggestion()) {
      case kNone: return ApplyGlyph(data.GetCharacterIndex(), data.GetAlternateGlyph(AlternateIndexOf(cell)));
      // The first character decides for the whole range: if it has fractions on, they go off
      // everywhere, even where later characters differ.
      case kFraction: return Edit({range, {{attr::kFractions, !first[attr::kFractions]}}});
      case kOrdinal: return Edit({range, {{attr::kOrdinals, !first[attr::kOrdinals]}}});
      case kLigature: return Edit({range, {Toggled(attr::kLigatures)}});
      case kDiscretionaryLigature: return Edit({range, {Toggled(attr::kDiscretionaryLigatures)}});
    }
  }

  void ApplyGlyph(TextIndex index, GlyphID glyph) const override {
    if (glyph == ICharacterAlternatesData::kNoGlyph) return;
    // The glyph that the character has by itself needs no override, which would cost it its kerning.
    const RangeData range{index, index + 1};
    // Composes this one character as if it had no override, to learn its own glyph. Only a result
    // of exactly one glyph, equal to the wanted one, clears the override. If the character's own
    // glyph is 40, choosing 40 clears and choosing 41 sets an override; a character that composes
    // to two glyphs gets the override too.
    const auto own = UtilsBoss::QueryUtils<ITextUtils>()->ComposeGlyphs(*QueryActiveStory(), range,
                                                                        {{attr::kGlyphOverride, kNoGlyphOverride}});
    if (own == std::vector<GlyphEntry>{{glyph, index}}) return Edit({.range = range, .clear = {attr::kGlyphOverride}});
    Edit({range, {{attr::kGlyphOverride, glyph}}});
  }

 private:
  static void Edit(AttributeEdit edit) { CmdUtils::ProcessCommand(QueryActiveStory()->ApplyCmd({std::move(edit)})); }

  // Unlike fractions and ordinals, this asks the selection for its state. Anything but fully on
  // counts as off, so a mixed selection is first switched on throughout, and off the next time.
  static Attribute Toggled(AttributeKey<bool> key) {
    return {key, QuerySelection<ITextAttributeSuite>()->GetState({key, true}) != FeatureState::kOn};
  }
};

class AlternatesPrefs final : public CKvUnknown<IAlternatesPrefs> {
 public:
  using CKvUnknown::CKvUnknown;

  bool IsOn() const override { return on_; }
  void SetOn(bool on) override {
    // Called while `on_` still has its old value.
    PreDirty(*this);
    on_ = on;
  }

  void ReadWrite(IKvStream& stream) { stream.XferBool(on_); }

 private:
  bool on_ = true;
};

/// A glyph that one character of the story can be given.
struct Choice {
  // A glyph's number means something only within its font, and a selection can mix fonts.
  FontPtr face;
  GlyphEntry glyph;
};

// The search text is matched against the start of the decimal glyph number: "12" finds 12 and 120
// but not 312, and an empty text finds all. Repeated characters are not merged, since each entry
// applies to its own index.
std::vector<Choice> CollectChoices(Subset subset, const KvString& search) {
  constexpr TextIndex kMostCharacters = 200;
  const Ref story = QueryActiveStory();
  RangeData range = QuerySelection<ITextSelection>()->GetRange();
  // Bounds the work for a long selection: 1000 to 1500 is cut to 1000 to 1200, and the rest is not
  // listed.
  range.end = std::min(range.end, range.start + kMostCharacters);

  std::vector<Choice> choices;
  for (const auto& [shown, index] : UtilsBoss::QueryUtils<ITextUtils>()->ComposeGlyphs(*story, range)) {
    const FontPtr face = QueryFaceOf(story->GetRunAt(index));
    if (!face) continue;
    const auto glyphs = subset == kAlternates ? UtilsBoss::QueryUtils<IGlyphUtils>()->CollectAlternates(
                                                    face, story->GetText()[index], shown)
                                              : std::vector{shown};
    for (const GlyphID glyph : glyphs) {
      if (std::to_string(glyph).starts_with(search.Utf8())) choices.push_back({face, {glyph, index}});
    }
  }
  return choices;
}

/// Scripts see a line with the number of each glyph.
class GlyphGrid final : public qynui::UI_Node {
 public:
  GlyphGrid()
      : scrollBar_(UI_Add<qynui::UI_ScrollBar>(
            KvRect::At(kGrid.Width() - theme::kScrollBarWidth, 0, theme::kScrollBarWidth, kGrid.Height()))) {
    scrollBar_.NotifyWhenChanged([this] { UI_Invalidate(); });
  }

  void SetChoices(std::vector<Choice> choices) {
    choices_ = std::move(choices);
    // The division is done in `KvReal` so that a last, partly filled row counts: 33 glyphs give
    // 4.125, so 5 rows and a height of 200 against the 160 in view. With whole numbers, the 33rd
    // glyph could not be scrolled to.
    scrollBar_.SetExtent(std::ceil(static_cast<KvReal>(choices_.size()) / kColumns) * kCell, kGrid.Height());
    scrollBar_.UI_Show(scrollBar_.IsNeeded());
    UI_Invalidate();
  }

  void UI_Draw(qynui::Painter& painter) override {
    painter.FillRect(UI_GetBounds(), theme::kField);
    for (int i = 0; i < std::ssize(choices_); ++i) {
      const KvRect cell = CellRect(i);
      if (!cell.Intersects(UI_GetBounds())) continue;
      if (UI_IsHovered() && cell.Contains(UI_FromGlobal(qynui::GetPointerPosition())))
        painter.FillRect(cell, theme::kHighlight);
      // One unit larger to the right and below, so that neighbouring cells share a line instead of
      // showing two side by side.
      painter.StrokeRect({cell.left, cell.top, cell.right + 1, cell.bottom + 1}, theme::kDivider);
      const auto [font, baseline] = UtilsBoss::QueryUtils<IGlyphUtils>()->FitFont(choices_[i].face, kCell);
      const std::span glyph(&choices_[i].glyph.glyphID, 1);
      constexpr KvReal kInkMargin = 2;
      // Starts from the glyph centred by its advance, and keeps it 2 away from the cell's sides.
      // In the second cell, from 40 to 80, a glyph 24 wide would start at 48, within the limits 42
      // and 78.
      const auto [fitted, x] =
          qynui::FitGlyphBetween(glyph[0], font, cell.Center().x - qynui::MeasureGlyphs(glyph, font) / 2,
                                 cell.left + kInkMargin, cell.right - kInkMargin);
      painter.DrawGlyphs(glyph, fitted, {x, cell.top + baseline});
    }
    painter.StrokeRect(UI_GetBounds(), theme::kBorder);
  }

  bool UI_DoMouseEvent(const MouseEvent& event) override {
    // Every event redraws, because the highlight depends on where the pointer is at the time of
    // drawing.
    UI_Invalidate();
    if (event.action == MouseEvent::Action::kWheel) scrollBar_.Wheel(event);
    for (int i = 0; event.action == MouseEvent::Action::kDown && i < std::ssize(choices_); ++i) {
      if (!CellRect(i).Contains(UI_FromGlobal(event.position))) continue;
      // Both arguments are passed by value and the loop ends right after, so nothing here reads
      // `choices_` again should the edit cause the grid to be refilled.
      UtilsBoss::QueryUtils<IGlyphApplyUtils>()->ApplyGlyph(choices_[i].glyph.textIndex, choices_[i].glyph.glyphID);
      break;
    }
    return true;
  }

  void UI_HoverChanged(bool) override { UI_Invalidate(); }

  std::vector<std::string> UI_Describe() const override {
    std::vector<std::string> lines;
    lines.reserve(choices_.size());
    for (const Choice& choice : choices_) lines.push_back(std::to_string(choice.glyph.glyphID));
    return lines;
  }

  // Finds the first cell with that number; a later duplicate cannot be reached this way.
  std::optional<ItemPlace> UI_RevealItem(const std::string& text) override {
    const auto lines = UI_Describe();
    const auto index = static_cast<int>(std::ranges::find(lines, text) - lines.begin());
    if (index == std::ssize(lines)) return std::nullopt;
    // `CellRect` has the scroll offset taken off, while `Reveal` gets positions in the whole list,
    // so the offset is added back. Item 35 is in row 4, at 160 to 200, whatever the scroll
    // position.
    const KvRect place = CellRect(index).MovedBy({0, scrollBar_.GetOffset()});
    scrollBar_.Reveal(place.top, place.bottom);
    // Computed anew, because `Reveal` may have changed the offset.
    return ItemPlace{CellRect(index).MovedBy(UI_GetGlobalRect().Origin())};
  }

 private:
  KvRect CellRect(int index) const {
    const auto [row, column] = std::div(index, kColumns);
    return KvRect::At(column * kCell, row * kCell - scrollBar_.GetOffset(), kCell, kCell);
  }

  qynui::UI_ScrollBar& scrollBar_;
  std::vector<Choice> choices_;
};
using GlyphGridView = QYHostedWidgetView<GlyphGrid>;

class GlyphsPanelObserver final : public CObserver {
 public:
  using CObserver::CObserver;

  // The controls get their first values before they are observed, so that setting them neither
  // writes the preference back nor fills the grid early. The one `FillGrid` at the end does that
  // with everything in place.
  void AutoAttach() override {
    Preference()->Select(QuerySessionPreferences<IAlternatesPrefs>()->IsOn());
    Subsets()->Select(kShownGlyphs);
    Observe(Preference(), ITriStateControlData::kIID);
    Observe(Subsets(), IDropDownListController::kIID);
    Observe(Search(), ITextControlData::kIID);
    Observe(QuerySelection<ITextSelection>(), ITextSelection::kIID);
    FillGrid();
  }

  void Update(const Notification& notification) override {
    // Of what is observed, only the check box reports under this protocol. The drop-down, the
    // search box and the selection all change what is listed.
    if (notification.protocol != ITriStateControlData::kIID) return FillGrid();
    QuerySessionPreferences<IAlternatesPrefs>()->SetOn(Preference()->IsSelected());
  }

 private:
  Ref<ITriStateControlData> Preference() const { return FindWidget<ITriStateControlData>(this, kPreferenceWidgetID); }
  Ref<ITextControlData> Search() const { return FindWidget<ITextControlData>(this, kGlyphsSearchWidgetID); }
  Ref<IDropDownListController> Subsets() const {
    return FindWidget<IDropDownListController>(this, kGlyphsSubsetWidgetID);
  }

  void FillGrid() const {
    // Any other answer from the list, such as no selection, falls back to the glyphs shown.
    const Subset subset = Subsets()->GetSelected() == kAlternates ? kAlternates : kShownGlyphs;
    GetNodeOf<GlyphGrid>(FindWidget(this, kGridWidgetID))
        ->SetChoices(CollectChoices(subset, Search()->GetString().StripWhiteSpace()));
  }
};

class GlyphsActions final : public CActionComponent {
 public:
  using CActionComponent::CActionComponent;

  // The action's identifier is not looked at, as `kActions` sends only one action here. Without an
  // in-context UI nothing happens.
  void DoAction(ActionID, IKvUnknown*) override {
    if (const Ref popups = QueryInContextUI()) popups->ShowGlyphsPanel();
  }
};

HOST_IMPLEMENTATION(GlyphApplyUtils);
HOST_PERSISTENT_IMPLEMENTATION(AlternatesPrefs);
HOST_IMPLEMENTATION(GlyphGridView);
HOST_IMPLEMENTATION(GlyphsPanelObserver);
HOST_IMPLEMENTATION(GlyphsActions);

}  // namespace

// Makes a new panel on each call, so a caller that wants only one must keep track of it.
Ref<IControlView> OpenGlyphsPanel(const KvRect& anchor) {
  const Ref panel = CreateWidget(kGlyphsPanelView);
  const Ref window = Query<IWindow>(panel);
  // The kind has to be set before the window opens.
  window->GetFrameNode().SetKind(qynui::UI_Window::Kind::kFloating);
  window->OpenWindow(qynui::UI_Window::PlaceNear(anchor, panel->GetFrame().Size()));
  return panel;
}
