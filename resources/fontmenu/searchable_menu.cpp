// The Character panel's family menu and its popup.

#include "filters/filter_controls.h"
#include "folvane/fontmenu/font_list_drawing.h"
#include "folvane/fontmenu/searchable_drop_down.h"
#include "folvane/textpanel/font_observers.h"
#include "folvane/widgets/popup_controls.h"
#include "folvane/widgets/resource.h"
#include "fontmenu/font_menu_utils.h"
#include "fontmenu/popup_widgets.h"
#include "fontmenu/views.h"
#include "plugin/implementation_ids.h"

namespace {

using qynui::Align;
using qynui::kAnchorRight;
using qynui::kStretchBoth;
using qynui::kStretchWidth;

constexpr ClassID kFontTreeBoss = NamedID("FontSearchTreeBoss");

// The font menu boss gets its data interfaces in font_menu_data.cpp and its behaviour here. One
// interface ID names one implementation, so the menu's second observer is listed under an ID of
// its own. The tree boss is used by Tree, which both popups call.
const BossTable kBosses{
    {.addTo = kFontMenuBoss,
     .with = {{IObserver::kIID, kCFontFamilyStyleObserverImpl},
              {kSearchableMenuObserverIID, kSearchableFontMenuObserverImpl},
              {IStyleNameData::kIID, kStyleNameDataImpl},
              {IEventHandler::kIID, kFontDropDownListEventHandlerImpl},
              {IEditBoxAttributes::kIID, kFontMenuEBAttributesImpl}}},
    {.id = kSearchableEditBoxBoss,
     .parent = kEditBoxWidgetBoss,
     .with = {{IEventHandler::kIID, kQYSearchableEditBoxEHImpl}, {IEditBoxAttributes::kIID, kEditBoxAttributesImpl}}},
    {.id = kSearchPopupBoss,
     .parent = kWindowBoss,
     .with = {{IWindow::kIID, kQYFontSearchPopupWindowImpl},
              {IControlView::kIID, kQYFontSearchResultViewImpl},
              {IObserver::kIID, kFontSearchPopupWindowObserverImpl},
              {IFontListDrawing::kIID, kFontListDrawingImpl}}},
    {.id = kFontTreeBoss,
     .parent = kTreeViewWidgetBoss,
     .with = {{IControlView::kIID, kFontSearchTreeControlViewImpl},
              {ITreeViewHierarchyAdapter::kIID, kFontSearchTreeViewAdapterImpl},
              {ITreeViewWidgetMgr::kIID, kFontSearchTreeViewWidgetMgrImpl},
              {ITreeViewMgr::kIID, kFontSearchTreeViewMgrImpl},
              {ITreeViewController::kIID, kPopupTreeViewControllerImpl},
              {IEventHandler::kIID, kFontSearchTreeViewEHImpl},
              {kMousePositionIID, kMousePositionDataImpl}}},
};

// The scroll bar gets its own room beside the rows, so that it does not cover the trailing icon of
// a full-width row.
constexpr KvReal kWidth = kPreviewRowWidth + theme::kScrollBarWidth;
// Also the bottom edge of the tree, so a tree that starts lower becomes shorter and is not pushed
// out of the popup.
constexpr KvReal kHeight = 400;
constexpr KvReal kMargin = 8;
constexpr KvReal kControl = theme::kControlHeight;
constexpr KvReal kTabStripHeight = 32;
constexpr KvReal kTabWidth = 68;
constexpr KvReal kControlTop = 4;

constexpr BossEntry kFocusless{IEventHandler::kIID, kFocuslessEventHandlerImpl};
// This view and the observer below serve both the onboarding action and the clear button of the
// filter band. The observer implementation thus has two kinds of sender, which differ in widget
// ID.
constexpr BossEntry kCallToActionView{IControlView::kIID, kVFBOnboardingCTAButtonWidgetViewImpl};
constexpr BossEntry kCallToActionObserver{IObserver::kIID, kVFBCallToActionButtonObserverImpl};
constexpr qynui::TextStyle kMessageStyle{.color = theme::kTextMuted, .align = Align::kCenter};

/// Along the bottom of a strip of that size.
WidgetResource BottomLine(KvReal width, KvReal height) {
  // In a strip 32 high the line runs from 31 to 32, the last unit inside the strip.
  return {.boss = kBaseWidgetBoss,
          .frame = {0, height - 1, width, height},
          .background = theme::kDivider,
          .anchor = kStretchWidth};
}

WidgetResource Tab(int place, std::string_view name, const KvString& text) {
  // Place 0 covers 0 to 68 and place 1 covers 68 to 136, which is why the button bar is two tab
  // widths wide.
  return {.boss = kTabWidgetBoss,
          .name = name,
          .frame = KvRect::At(place * kTabWidth, 0, kTabWidth, kTabStripHeight),
          .text = text};
}

WidgetResource OnboardingPrompt(const KvRect& frame) {
  constexpr KvReal kButtonWidth = 68;
  constexpr KvReal kButtonInset = 3;
  // Laid out from the right: the remove button is a square at the end, the action button takes the
  // 68 before it, and the text gets the rest less a gap of 3. Positions count from the prompt's
  // own corner, so only the frame's width is used.
  const KvReal removeLeft = frame.Width() - kControl;
  const KvReal buttonLeft = removeLeft - kButtonWidth;
  return {.id = kOnboardingPromptWidgetID,
          .name = "onboarding",
          .frame = frame,
          .background = theme::kAccent,
          .anchor = kStretchWidth,
          .children = {
              {.boss = kStaticTextWidgetBoss,
               .frame = {kMargin, 0, buttonLeft - kButtonInset, kControl},
               .text = "OnboardingPromptStr"_key,
               .style = {.color = theme::kField},
               .anchor = kStretchWidth},
              {.boss = kButtonWidgetBoss,
               .id = kCallToActionWidgetID,
               .name = "onboarding-action",
               .frame = {buttonLeft, kButtonInset, removeLeft, kControl - kButtonInset},
               .text = "OnboardingActionStr"_key,
               .with = {kCallToActionView, kCallToActionObserver},
               .anchor = kAnchorRight},
              {.boss = kButtonWidgetBoss,
               .name = "onboarding-remove",
               .frame = KvRect::At(removeLeft, 0, kControl, kControl),
               .tip = "OnboardingRemoveTip"_key,
               .with = {{IControlView::kIID, kRemoveOnboardingWidgetViewImpl},
                        {IObserver::kIID, kRemoveOnboardingButtonObserverImpl}},
               .anchor = kAnchorRight},
          }};
}

WidgetResource TabStrip() {
  // Starts at 2 * 68 + 4 * 8 = 168, which leaves 32 free after the tabs, and ends 4 before the
  // right edge. The prompt and the holder of the add-fonts button share this frame, so they cover
  // each other unless one is hidden.
  constexpr KvRect kBesideTabs{2 * kTabWidth + 4 * kMargin, kControlTop, kWidth - kControlTop, kControlTop + kControl};
  return {.id = kTabStripWidgetID,
          .frame = {0, 0, kWidth, kTabStripHeight},
          .background = theme::kPanel,
          .children = {
              BottomLine(kWidth, kTabStripHeight),
              {.boss = kButtonBarWidgetBoss,
               .frame = {0, 0, 2 * kTabWidth, kTabStripHeight},
               .with = {{IObserver::kIID, kFontMenuButtonBarObserverImpl}},
               .children = {Tab(0, "find-tab", "FindTabStr"_key), Tab(1, "explore-tab", "ExploreTabStr"_key)}},
              OnboardingPrompt(kBesideTabs),
              {.id = kAddFontsHolderWidgetID,
               .frame = kBesideTabs,
               .anchor = kStretchWidth,
               .children = {{.boss = kButtonWidgetBoss,
                             .name = "add-fonts",
                             .frame = kBesideTabs.MovedTo({}),
                             .icon = "S_DownloadFromCloudOutline_Sm_N",
                             .with = {{IControlView::kIID, kAddFontButtonViewImpl},
                                      {IObserver::kIID, kBrowseNimbraFontObserverImpl},
                                      kFocusless}}}},
          }};
}

WidgetResource SizeButton(int place, WidgetID id, std::string_view name, const KvString& tip) {
  // The name is also the icon, so renaming sample-small changes its picture too. The three size
  // buttons share one observer implementation and differ in widget ID.
  return {.boss = kToggleButtonWidgetBoss,
          .id = id,
          .name = name,
          .frame = KvRect::At(place * kControl, 0, kControl, kControl),
          .icon = name,
          .tip = tip,
          .with = {{IObserver::kIID, kSampleFontSizePushButtonObserverImpl}, kFocusless}};
}

/// The flyout places what follows the sample text.
WidgetResource ControlStrip() {
  // What the tabs leave of the header, so the strip ends exactly at kFontPopupHeaderHeight, where
  // the filter band and the tree begin.
  constexpr KvReal kStripHeight = kFontPopupHeaderHeight - kTabStripHeight;
  // Spans 232 to 400, nearly the sample column of the rows in popup_rows.cpp, which runs from 236
  // to 405. Moving one without the other breaks that alignment.
  constexpr KvRect kSampleText = KvRect::At(232, kControlTop, 168, kControl);
  // The filter controls are a view of their own, pulled in by resource ID. The x of 0 for the gap
  // and the size buttons is no final place, as it would put them over the filter controls. In the
  // sample list just the first item is a text key; the others are plain literals.
  return {.id = kControlStripWidgetID,
          .frame = {0, kTabStripHeight, kWidth, kFontPopupHeaderHeight},
          .background = theme::kPanel,
          .anchor = kStretchWidth,
          .children = {
              BottomLine(kWidth, kStripHeight),
              {.frame = KvRect::At({kMargin, kControlTop}, kFontFilterControlsSize), .view = kFontFilterControlsRsrcID},
              {.id = kSampleTextHolderWidgetID,
               .frame = kSampleText,
               .children = {{.boss = kDropDownWidgetBoss,
                             .id = kSampleTextListWidgetID,
                             .name = "sample-text",
                             .frame = kSampleText.MovedTo({}),
                             .tip = "SampleTextTip"_key,
                             .items = {"SelectedTextStr"_key, "-", "Typography", "The quick brown fox",
                                       "Hamburgefonstiv", "AaBbCcDdEeFfGg", "0123456789"},
                             .with = {{IControlView::kIID, kCustomSampleTextDropDownViewImpl},
                                      {IObserver::kIID, kCustomSampleTextDropDownObserverImpl}},
                             .anchor = kStretchWidth}}},
              {.boss = kBaseWidgetBoss, .id = kSampleControlsGapWidgetID, .frame = KvRect::At(0, 0, kControlTop, 0)},
              {.id = kSampleSizesWidgetID,
               .frame = KvRect::At(0, kControlTop, 3 * kControl, kControl),
               .children = {SizeButton(0, kSmallSampleWidgetID, "sample-small", "SmallSampleTip"_key),
                            SizeButton(1, kMediumSampleWidgetID, "sample-medium", "MediumSampleTip"_key),
                            SizeButton(2, kLargeSampleWidgetID, "sample-large", "LargeSampleTip"_key)}},
          }};
}

WidgetResource FilterBand() {
  // Fixes a size of 76 by 21 and a top of 2. At x 0 the button would lie over the icon, which
  // starts at 5, and the text has no frame at all, so both need placing when the band is shown.
  constexpr KvRect kClearButton{0, 2, 76, 23};
  // The band starts hidden at the height where the tree begins, so showing it covers the first
  // rows unless the tree moves down by kFilterBandHeight.
  return {.id = kFilterBandWidgetID,
          .frame = KvRect::At(0, kFontPopupHeaderHeight, kWidth, kFilterBandHeight),
          .background = theme::kPanelHeader,
          .shown = false,
          .children = {
              {.boss = kIconWidgetBoss,
               .id = kFilterBandIconWidgetID,
               .frame = KvRect::At(5, 0, kFilterBandHeight, kFilterBandHeight)},
              {.boss = kStaticTextWidgetBoss,
               .id = kFilterInfoWidgetID,
               .name = "filter-band",
               .style = {.color = theme::kTextMuted}},
              {.boss = kButtonWidgetBoss,
               .id = kClearFiltersWidgetID,
               .name = "filter-clear",
               .frame = kClearButton,
               .with = {kCallToActionView, kCallToActionObserver}},
          }};
}

WidgetResource Tree(KvReal top, KvReal width) {
  // Both popups give their tree this widget ID, so one lookup works in either. The height is 400
  // less top, for example 368 in the alternate popup, whose strip is 32 high.
  return {.boss = kFontTreeBoss,
          .id = kSearchResultTreeWidgetID,
          .name = "font-list",
          .frame = {0, top, width, kHeight},
          .anchor = kStretchBoth};
}

WidgetResource EmptyState() {
  // Starts hidden and without a frame, so it needs one before it is shown. Explore has a panel of
  // its own in ExploreNoResults, where a link follows the message.
  return {.boss = kStaticTextWidgetBoss,
          .id = kEmptyStateMessageWidgetID,
          .name = "font-message",
          .style = kMessageStyle,
          .wraps = true,
          .shown = false};
}

WidgetResource ExploreNoResults() {
  // With L for the line height, the message takes 12 to 12 + L and the link 14 + L to 14 + 2L, a
  // gap of 2.
  constexpr KvRect kFirstLine = KvRect::At(0, 12, kWidth, theme::kLineHeight);
  return {.id = kExploreNoResultsWidgetID,
          .name = "explore-message",
          .frame = {0, 0, kWidth, kHeight},
          .shown = false,
          .children = {
              {.boss = kStaticTextWidgetBoss,
               .frame = kFirstLine,
               .text = "NoResultsFound"_key,
               .style = kMessageStyle,
               .anchor = kStretchWidth},
              {.boss = kStaticTextWidgetBoss,
               .name = "explore-link",
               .frame = kFirstLine.MovedBy({0, theme::kLineHeight + 2}),
               .text = "BrowseNimbraLinkStr"_key,
               .with = {{IControlView::kIID, kNimbraKnowMoreHyperlinkTextViewImpl},
                        {IEventHandler::kIID, kClickToGoToNimbraEHImpl}},
               .style = kMessageStyle,
               .anchor = kStretchWidth},
          }};
}

WidgetResource Notice() {
  constexpr KvRect kFrame{0, 0, kWidth, kFilterBandHeight};
  // Colors are swapped against the rest of the popup, with the text color as background and the
  // field color for the text, so the notice stands out. It starts hidden at the popup's top edge.
  return {.id = kNoticePanelWidgetID,
          .frame = kFrame,
          .background = theme::kText,
          .shown = false,
          .children = {{.boss = kStaticTextWidgetBoss,
                        .id = kNoticeTextWidgetID,
                        .name = "font-notice",
                        .frame = kFrame.Inset(kMargin, 0),
                        .style = {.color = theme::kField, .align = Align::kCenter},
                        .anchor = kStretchWidth}}};
}

WidgetResource AlternatePopup() {
  constexpr KvReal kNarrow = kAlternateRowWidth + theme::kScrollBarWidth;
  // Reuses the control strip's ID for a strip as high as the tabs. The sample controls and the
  // filter band are left out, so code that serves both popups has to allow for those widgets being
  // absent.
  return {.frame = {0, 0, kNarrow, kHeight},
          .children = {
              {.id = kControlStripWidgetID,
               .frame = {0, 0, kNarrow, kTabStripHeight},
               // There are no tabs to go back with, and the strip starts every opening on Find as the tabs do.
               .with = {{IObserver::kIID, kFontMenuButtonBarObserverImpl}},
               .background = theme::kPanel,
               .children = {BottomLine(kNarrow, kTabStripHeight),
                            {.frame = KvRect::At({kMargin, kControlTop}, kAlternateFontFilterControlsSize),
                             .view = kAlternateFontFilterControlsRsrcID}}},
              Tree(kTabStripHeight, kNarrow),
              EmptyState(),
              Notice(),
          }};
}

// The closed menu needs little here because its behaviour comes from the kFontMenuBoss entries in
// the two boss tables. The popup views give just a frame and children; their IDs are what tells
// the full popup from the narrow one.
const ViewTable kViews{
    {kSearchableFontMenuView,
     {.boss = kFontMenuBoss,
      .name = "font-family",
      .frame = KvRect::At({}, kPanelFontRowSize),
      .tip = "Font Family"_key}},
    {kFontPopupView,
     {.frame = {0, 0, kWidth, kHeight},
      .children = {TabStrip(), ControlStrip(), FilterBand(), EmptyState(), ExploreNoResults(), Notice(),
                   Tree(kFontPopupHeaderHeight, kWidth)}}},
    {kAlternateFontPopupView, AlternatePopup()},
};

}  // namespace
