// The filter state, its commands and the filters' labels.

#include "filters/filters.h"
#include "folvane/object/boss_table.h"
#include "folvane/object/command.h"
#include "fontmenu/browsing_prefs.h"
#include "fontmenu/font_menu_utils.h"
#include "plugin/implementation_ids.h"

namespace {

const BossTable kBosses{
    {.addTo = kFontMenuBoss, .with = {{IFontFilterManager::kIID, kFontFilterManagerImpl}}},
    {.addTo = kSessionBoss, .with = {{IFontCalculatedFilterCache::kIID, kFontCalculatedFilterCacheImpl}}},
    {.addTo = kSessionPreferencesBoss, .with = {{IActiveFontFilterListData::kIID, kActiveFontFilterListDataImpl}}},
    {.id = kSetActiveFontFilterListCmdBoss,
     .with = {{ICommand::kIID, kSetActiveFontFilterListCommandImpl},
              {IActiveFontFilterListData::kIID, kActiveFontFilterListDataImpl}}},
    {.id = kSetVisualFontBrowsingPrefsCmdBoss,
     .with = {{ICommand::kIID, kSetVisualFontBrowsingPrefsCmdImpl},
              {IVisualFontBrowsingPrefs::kIID, kVisualFontBrowsingPrefsImpl}}},
};

const StringTable kLabels{
    {"Favorite", "Favorites", "お気に入り"},
    {"Nimbra"},
    {"SimilarTo", "Similar to", "類似フォント:"},
    {"RecentlyAddedFitlerStr", "Recently Added", "最近追加"},
    {"Serif LabelStr", "Serif", "セリフ"},
    {"Slab Serif LabelStr", "Slab Serif", "スラブセリフ"},
    {"Sans Serif LabelStr", "Sans Serif", "サンセリフ"},
    {"Script LabelStr", "Script", "スクリプト"},
    {"Blackletter LabelStr", "Blackletter", "ブラックレター"},
    {"Mono LabelStr", "Monospaced", "等幅"},
    {"Handwritten LabelStr", "Handwritten", "手書き"},
    {"Decorative LabelStr", "Decorative", "装飾"},
    {"LightWeight FilterStr", "Light Weight", "細いウェイト"},
    {"RegWeight FilterStr", "Regular Weight", "標準のウェイト"},
    {"HeavyWeight FilterStr", "Heavy Weight", "太いウェイト"},
    {"condensed FilterStr", "Condensed", "狭い字幅"},
    {"RegWidth FilterStr", "Regular Width", "標準の字幅"},
    {"Extended FilterStr", "Extended", "広い字幅"},
    {"XHLow FilterStr", "Low x-Height", "低いエックスハイト"},
    {"XHReg FilterStr", "Regular x-Height", "標準のエックスハイト"},
    {"XHHigh FilterStr", "High x-Height", "高いエックスハイト"},
    {"LowContrast FilterStr", "Low Contrast", "低コントラスト"},
    {"RegConrast FilterStr", "Regular Contrast", "標準のコントラスト"},
    {"HighContrast FilterStr", "High Contrast", "高コントラスト"},
    {"StdCapStyle FilterStr", "Upper and Lower Case", "大文字と小文字"},
    {"CapsOnlyStyle FilterStr", "Capitals Only", "大文字のみ"},
    {"UpperCase FilterStr", "Lining Figures", "ライニング数字"},
    {"LowerCase FilterStr", "Old-Style Figures", "オールドスタイル数字"},
};

}  // namespace
