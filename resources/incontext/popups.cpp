/*
 * Builds the widget trees for a popup of alternate glyphs and for two popups listing OpenType
 * features, with the row view for that list, its texts and two data interfaces added to the story
 * boss. Small functions assemble each tree and kViews files the results under view IDs. Both
 * OpenType popups come from one builder that takes the panel ID and event handler, and the
 * selection popup then adds an icon button. Their list and message start hidden, so they have to
 * be shown once the features are known.
 */
#include "folvane/incontext/alternates_data.h"
#include "folvane/incontext/highlight_data.h"
#include "folvane/incontext/popup.h"
#include "folvane/object/observer.h"
#include "folvane/widgets/resource.h"
#include "folvane/widgets/tree_view.h"
#include "incontext/ids.h"
#include "plugin/implementation_ids.h"

namespace {

constexpr std::uint32_t kAlternateCells = 5;
constexpr KvReal kExpandCellWidth = 16;

constexpr KvReal kMargin = 8;
constexpr KvReal kPreviewLeft = 32;
constexpr KvReal kNoFeaturesHeight = 40;
constexpr KvRect kIcon{0, 0, theme::kControlHeight, theme::kControlHeight};
constexpr KvRect kRow{0, 0, kOpenTypeMenuWidth, kOpenTypeMenuRowHeight};
// With C for theme::kControlHeight, the check box runs from 4 to 4 + C and the preview from there
// to 4 + 2C, so a row has to be at least that high. The preview is indented by 24 against the
// check box.
constexpr KvRect kCheckbox{kMargin, kMargin / 2, kRow.right - kMargin, kMargin / 2 + theme::kControlHeight};
constexpr KvRect kPreview{kPreviewLeft, kCheckbox.bottom, kCheckbox.right, kCheckbox.bottom + theme::kControlHeight};

const BossTable kBosses{{.addTo = kStoryBoss,
                         .with = {{kOpenTypePreviewDataIID, kOpenTypePreviewDataImpl},
                                  {IOpenTypeFeatureHLData::kIID, kOpenTypeFeatureHLDataImpl}}}};

const StringTable kStrings{
    {"Stylistic Set ^1", "", "スタイルセット ^1"},
    {"Apply OT contextual alternates", "Contextual Alternates", "前後関係に依存する字形"},
    {"Apply OT titling alternates", "Titling Alternates", "タイトル用字形"},
    {"Apply OT smallcap from cap", "Small Caps from Caps", "大文字をスモールキャップスに"},
    {"Apply OT discretionary ligatures", "Discretionary Ligatures", "任意の合字"},
    {"Apply OT ligatures", "Ligatures", "合字"},
    {"Apply OT swash", "Swash", "スワッシュ字形"},
    {"Apply OT slashed zero", "Slashed Zero", "スラッシュ付きゼロ"},
    {"Apply OT fraction", "Fractions", "分数"},
    {"Apply OT ordinal", "Ordinals", "上付き序数表記"},
    {"No OpenType features", "No OpenType feature changes this text", "適用できる OpenType 機能はありません"},
    {"More in the Glyphs panel", "", "字形パネルで表示"},
};

WidgetResource AlternatesCell(ImplementationID view, ImplementationID handler) {
  // Leaves ID and frame to the caller, since the numbered cells and the expand cell need different
  // ones.
  return {.boss = kBaseWidgetBoss,
          .with = {{IControlView::kIID, view},
                   {IEventHandler::kIID, handler},
                   {IMouseRollOver::kIID, kCharacterAlternateRollOverImpl}}};
}

WidgetResource AlternatesPopup() {
  WidgetResource panel{.id = kAlternatesPanelWidgetID,
                       .name = "alternates",
                       .with = {{IControlView::kIID, kCharacterAlternatesPanelViewImpl},
                                {ICharacterAlternatesData::kIID, kCharacterAlternatesDataImpl}}};
  // The cells get widget IDs 1 to 5; the count starts at one, so no cell has ID 0. The ID is set
  // through the reference that emplace_back returns, before the next cell is added.
  for (std::uint32_t cell = 1; cell <= kAlternateCells; ++cell)
    panel.children.emplace_back(AlternatesCell(kCharacterAlternatesViewImpl, kCharacterAlternatesEHImpl)).id =
        WidgetID{cell};

  // Adding another child after this line could move the elements and leave this reference
  // dangling, so the expand cell is added last and finished before the panel is copied into the
  // popup.
  WidgetResource& expand =
      panel.children.emplace_back(AlternatesCell(kExpandAlternatesViewImpl, kExpandAlternatesEHImpl));
  expand.name = "alternates-expand";
  expand.frame = {0, 0, kExpandCellWidth, kAlternateCellSize};
  expand.tip = "More in the Glyphs panel"_key;
  return {.boss = kInContextPopupBoss, .children = {panel}};
}

WidgetResource OpenTypePopup(WidgetID panel, ImplementationID handler) {
  // The tree is hidden separately from the panel around it, so both must be shown for the list to
  // appear. It starts one row high and stretches with the panel.
  const WidgetResource tree{.boss = kTreeViewWidgetBoss,
                            .id = kOpenTypeTreeWidgetID,
                            .frame = kRow,
                            .with = {{kOpenTypeContextMenuModelIID, kOpenTypeContextMenuModelImpl},
                                     {ITreeViewHierarchyAdapter::kIID, kOpenTypeContextTreeViewAdapterImpl},
                                     {ITreeViewWidgetMgr::kIID, kOpenTypeContextTreeViewMgrImpl},
                                     {IEventHandler::kIID, kHoverTreeViewEventHandlerImpl}},
                            .anchor = qynui::kStretchBoth,
                            .shown = false};
  // The panel and the message both start at the origin and would overlap if shown together. The
  // message is 16 wider than the menu, a margin of 8 for each side. The handler goes under the
  // overriding ID, not under IEventHandler as in the tree.
  return {.boss = kInContextPopupBoss,
          .with = {{IObserver::kIID, kOpentypeContextMenuObserverImpl},
                   {PositioningHelper::kIID, kOpentypeContextPopupPositionHelperImpl},
                   {OverriddenEventHandler::kIID, handler},
                   {kFeatureChangedIID, kBoolDataImpl}},
          .children = {{.id = panel, .name = "opentype-menu", .frame = kRow, .shown = false, .children = {tree}},
                       {.boss = kStaticTextWidgetBoss,
                        .id = kNoOpenTypeFeaturesWidgetID,
                        .name = "opentype-none",
                        .frame = {0, 0, kOpenTypeMenuWidth + 2 * kMargin, kNoFeaturesHeight},
                        .text = "No OpenType features"_key,
                        .style = {.color = theme::kTextMuted, .align = qynui::Align::kCenter},
                        .shown = false}}};
}

WidgetResource SelectionPopup() {
  WidgetResource popup = OpenTypePopup(kOpenTypeSelectionPanelWidgetID, kOpenTypeTextSelectionWidgetEHImpl);
  // The icon is the one child not hidden at the start, so the popup first appears as just this
  // button. It shares its corner with the panel and the message.
  popup.children.push_back({.boss = kButtonWidgetBoss,
                            .id = kOpenTypeIconWidgetID,
                            .name = "opentype-icon",
                            .frame = kIcon,
                            .icon = "filter-opentype",
                            .tip = "OpenType features"_key,
                            .with = {{IEventHandler::kIID, kOpenTypeTextSelectionIconEHImpl}}});
  return popup;
}

// The row view is separate from the popups because the tree needs one for each feature it lists,
// with the check box above the glyph preview.
const ViewTable kViews{
    {kAlternatesPopupView, AlternatesPopup()},
    {kOpenTypeSelectionPopupView, SelectionPopup()},
    {kOpenTypeFramePopupView, OpenTypePopup(kOpenTypeFramePanelWidgetID, kOpentypeContextPopupOverridenEHImpl)},
    {kOpenTypeMenuRowView,
     {.boss = kTreeRowWidgetBoss,
      .frame = kRow,
      .with = {{IObserver::kIID, kOpentypeContextMenuCheckboxObserverImpl},
               {IEventHandler::kIID, kOpentypeTreeNodeEHImpl}},
      .children =
          {{.boss = kCheckBoxWidgetBoss, .id = kOpenTypeCheckboxWidgetID, .name = "checkbox", .frame = kCheckbox},
           {.boss = kBaseWidgetBoss,
            .frame = kPreview,
            .with = {{IControlView::kIID, kOpentypeContextGlyphPreviewImpl}}}}}},
};

}  // namespace
