// The rows of the font popup, and its pictures and texts.

#include "folvane/object/observer.h"
#include "folvane/widgets/popup_controls.h"
#include "folvane/widgets/resource.h"
#include "fontmenu/popup_widgets.h"
#include "plugin/implementation_ids.h"

namespace {

using qynui::kAnchorRight;

constexpr ClassID kFontRowBoss = NamedID("FontSearchRowBoss");
constexpr ClassID kCloudIconBoss = NamedID("CloudIconBoss");

// The cloud boss brings its own view, event handler and tip, so ExploreRow can make two such
// buttons without listing interfaces. The row boss serves font rows and separators alike, so a
// change to its handler or observer reaches both.
const BossTable kBosses{
    {.id = kFontRowBoss,
     .parent = kTreeRowWidgetBoss,
     .with = {{IControlView::kIID, kQYFontSearchtreeNodeViewImpl},
              {IEventHandler::kIID, kQYFontSearchTreeNodeEHImpl},
              {IMouseRollOver::kIID, kHiliteMouseRollOverImpl},
              {IObserver::kIID, kFontMenuTrvNodeObserverImpl}}},
    {.id = kCloudIconBoss,
     .parent = kIconButtonWidgetBoss,
     .with = {{IControlView::kIID, kVellocFontStatViewImpl},
              {IEventHandler::kIID, kFontTypeIconEventHandlerImpl},
              {ITip::kIID, kVLFontSyncUnsyncButtonTipImpl}}},
};

// Sets the expander's width, the left edge of the name and the size of each button place at the
// right end, so a new value shifts them all together.
constexpr KvReal kButtonWidth = 24;
// The name runs from 24 to 236 and the sample from 236 to 405, so the columns meet without a gap.
// The sample has to end before the similar button, which begins 72 before the row's right edge.
constexpr KvReal kSampleLeft = 236;
constexpr KvReal kSampleRight = 405;
constexpr BossEntry kTip{ITip::kIID, kFontFavIconTipImpl};

// The last 24 units of the row. ButtonFrame counts from here: place 1 spans 48 to 24 before the
// right edge and place 2 spans 72 to 48, so neither touches the trailing icon.
KvRect TrailingFrame(KvReal height) { return {kPreviewRowWidth - kButtonWidth, 0, kPreviewRowWidth, height}; }

/// Where a row that is not highlighted keeps its buttons, `place` of them left of the trailing icon. The row moves the
/// star when highlighted, but the similar button stays where it stands.
KvRect ButtonFrame(KvReal height, int place) { return TrailingFrame(height).MovedBy({-place * kButtonWidth, 0}); }

/// The widget manager places the name, and the row its buttons.
WidgetResource Row(KvReal height, ImplementationID starHandler, ImplementationID similarHandler) {
  // Find and Explore rows both start from these five children and append their own. The name is
  // one text line high, while the other parts take the full row height. Parts anchored right keep
  // their distance from the right edge if the row changes width.
  return {
      .boss = kFontRowBoss,
      .frame = {0, 0, kPreviewRowWidth, height},
      .children = {
          {.boss = kTreeExpanderWidgetBoss,
           .id = kTreeExpanderWidgetID,
           .name = "expander",
           .frame = {0, 0, kButtonWidth, height},
           .with = {{IEventHandler::kIID, kFontTreeExpanderWidgetEHImpl},
                    {IObserver::kIID, kFontMenuTreeExpanderObserverImpl}}},
          {.boss = kStaticTextWidgetBoss,
           .id = kRowNameWidgetID,
           .name = "name",
           .frame = {kButtonWidth, 0, kSampleLeft, theme::kLineHeight},
           .with = {{IControlView::kIID, kQYFontNameStaticTextViewImpl}}},
          {.boss = kBaseWidgetBoss,
           .id = kRowSampleWidgetID,
           .name = "sample",
           .frame = {kSampleLeft, 0, kSampleRight, height},
           .with = {{IControlView::kIID, kQYFontSampleTextViewImpl}},
           .anchor = kAnchorRight},
          {.boss = kIconButtonWidgetBoss,
           .id = kRowSimilarWidgetID,
           .name = "similar",
           .frame = ButtonFrame(height, 2),
           .with = {{IEventHandler::kIID, similarHandler}, kTip},
           .anchor = kAnchorRight},
          {.boss = kIconToggleWidgetBoss,
           .id = kRowStarWidgetID,
           .name = "star",
           .frame = ButtonFrame(height, 1),
           .with = {{IEventHandler::kIID, starHandler}, {IObserver::kIID, kFontTreeNodeFavoriteIconObserverImpl}, kTip},
           .anchor = kAnchorRight},
      }};
}

WidgetResource FindRow(KvReal height) {
  // Star and similar share one handler implementation here, whereas ExploreRow passes a separate
  // one for each.
  WidgetResource row = Row(height, kFontTreeNodeFavoriteIconEHImpl, kFontTreeNodeFavoriteIconEHImpl);
  row.children.push_back({.boss = kBaseWidgetBoss,
                          .id = kRowTypeIconWidgetID,
                          .name = "type",
                          .frame = TrailingFrame(height),
                          .with = {{IControlView::kIID, kQYFontTypeIconViewImpl},
                                   {IEventHandler::kIID, kFontTypeIconEHImpl},
                                   {ICursorProvider::kIID, kHandCustomPointerCursorProviderImpl},
                                   kTip},
                          .anchor = kAnchorRight});
  return row;
}

WidgetResource ExploreRow(KvReal height) {
  WidgetResource row = Row(height, kVellocFontFavbuttonWidgetEHImpl, kVellocFontSimilarityButtonWidgetEHImpl);
  // Has no frame, unlike the cloud button below, which fills the trailing place that Row leaves
  // free. Its place has to come from the row.
  row.children.push_back({.boss = kCloudIconBoss, .id = kRowMoreAboutWidgetID, .name = "more-about"});
  row.children.push_back({.boss = kCloudIconBoss,
                          .id = kRowCloudIconWidgetID,
                          .name = "cloud",
                          .frame = TrailingFrame(height),
                          .anchor = kAnchorRight});
  return row;
}

WidgetResource SeparatorRow(KvReal height) {
  constexpr KvReal kMargin = 8;
  const KvRect frame{0, 0, kPreviewRowWidth, height};
  // Uses the row boss but none of Row's children, so code that looks up the name, sample or star
  // by widget ID has to allow for their absence. The line is inset by 8 at the left and right.
  return {.boss = kFontRowBoss,
          .frame = frame,
          .children = {{.boss = kBaseWidgetBoss,
                        .frame = frame.Inset(kMargin, 0),
                        .with = {{IControlView::kIID, kFontSeparatorViewImpl}},
                        .anchor = qynui::kStretchWidth}}};
}

ViewTable RowViews(const FontRowViews& views) {
  // IDs and height come from the same FontRowViews, so picking a view ID also picks the row height
  // it was built with.
  return {{views.separator, SeparatorRow(views.height)},
          {views.find, FindRow(views.height)},
          {views.explore, ExploreRow(views.height)}};
}

// The alternate rows are listed by hand because they have just a separator and a Find row;
// RowViews would add an Explore view too.
const ViewTable kViews[] = {
    RowViews(kSmallRows),
    RowViews(kMediumRows),
    RowViews(kLargeRows),
    {{kAlternateRows.separator, SeparatorRow(kAlternateRows.height)},
     {kAlternateRows.find, FindRow(kAlternateRows.height)}},
};

const qynui::IconTable kIcons{
    {kStarOnIcon, "star-on"},       {kStarOffIcon, "filter-favorites"},       {kSimilarIcon, "filter-similar"},
    {kMoreAboutIcon, "more-about"}, {kFilterBandIcon, "S_CloudOutline_Sm_N"},
};

// Each entry is a key followed by its texts. Spaces and full stops belong to the key, as in
// SortRecents FilterStr, so a changed key must change at its _key uses too, many of them in
// searchable_menu.cpp. ^1 marks where a value goes and has to stay in each translation.
const StringTable kTexts{
    {"FindTabStr", "Find", "検索"},
    {"ExploreTabStr", "Explore", "さらに探す"},
    {"OnboardingPromptStr", "Discover more fonts in the cloud", "クラウドでさらにフォントを探す"},
    {"OnboardingActionStr", "Show Me", "表示"},
    {"OnboardingRemoveTip", "Hide this", "閉じる"},
    {"FontSearch", "Add Fonts from Orvik Nimbra", "Orvik Nimbra からフォントを追加"},
    {"FontSearch2", "Add Fonts from Nimbra", "Nimbra からフォントを追加"},
    {"FontSearch3", "Add Fonts", "フォントを追加"},
    {"BrowseNimbraLinkStr", "Browse all fonts on Nimbra", "Nimbra ですべてのフォントを見る"},

    {"SelectedTextStr", "Selected Text", "選択したテキスト"},
    {"SampleTextTip", "Sample text", "サンプルテキスト"},
    {"SmallSampleTip", "Small samples", "サンプル (小)"},
    {"MediumSampleTip", "Medium samples", "サンプル (中)"},
    {"LargeSampleTip", "Large samples", "サンプル (大)"},

    {"Filtering", "Filtering:", "フィルター:"},
    {"kActiveStr", "Activated", "アクティブ"},
    {"kActiveOrvikFontsStr", "Activated Fonts", "アクティブなフォント"},
    {"kVLFilterInfoStr", "Nimbra fonts: ^1", "Nimbra のフォント: ^1"},
    {"Fonts from Orvik Nimbra.", "", "Orvik Nimbra のフォント"},
    {"BackButtonStr", "Back", "戻る"},
    {"Clear Filter", "", "フィルターをクリア"},
    {"Filter by Favorite Fonts", "", "お気に入りのフォントを表示"},
    {"Filter by Nimbra Fonts", "", "Nimbra のフォントを表示"},
    {"Filter by Open Type Fonts", "", "OpenType フォントを表示"},
    {"Filter by Similar Fonts", "", "類似フォントを表示"},
    {"SortRecents FilterStr", "Show Recently Added Fonts", "最近追加したフォントを表示"},

    {"AddToFavTip", "Add to Favorites", "お気に入りに追加"},
    {"RemoveFromFavTip", "Remove from Favorites", "お気に入りから削除"},
    {"Type1EOLWarning", "Support for Type 1 fonts is ending. Click to learn more.",
     "Type 1 フォントのサポートは終了します。クリックすると詳細を表示します。"},
    {"kMoreAboutFontTip", "More about this font", "このフォントの詳細"},

    {"NoResultsFound", "No fonts found.", "フォントが見つかりません。"},
    {"FontClassifierCacheBuilding", "Your fonts are still being classified…", "フォントを分類しています…"},
    {"FontSimilarityCacheBuilding", "Your fonts are still being compared…", "フォントを比較しています…"},
    {"VLUserSignedOutErr", "Sign in to see the cloud fonts.", "クラウドフォントを表示するにはサインインしてください。"},
    {"VLEnterpriseUserErr", "Your organization's account has no cloud fonts.",
     "この組織のアカウントではクラウドフォントを利用できません。"},

    {"ClickActivateToActivateFonts", "Click the cloud icon to activate this font.",
     "クラウドアイコンをクリックしてアクティベートしてください。"},
    {"#KYT_ApplicationName", "Folvane"},
    {"VellocSingleFontSyncAlertMsg", "Activate this font? It is downloaded and then listed under Find.",
     "このフォントをアクティベートしますか?"},
    {"VellocFontSyncAlertMsg", "Activate ^1 fonts? They are downloaded and then listed under Find.",
     "^1 個のフォントをアクティベートしますか?"},
    {"kDontShowAgainStr", "Don't show again", "再表示しない"},
};

}  // namespace
