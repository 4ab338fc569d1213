// The filter controls of the font popup and the texts of the filter flyout.

#include "filters/filter_controls.h"

#include "filters/filters.h"
#include "folvane/object/observer.h"
#include "folvane/widgets/control_view.h"
#include "folvane/widgets/event_handler.h"
#include "folvane/widgets/popup_controls.h"
#include "folvane/widgets/resource.h"
#include "plugin/implementation_ids.h"

namespace {

constexpr ClassID kFilterButtonBoss = NamedID("FontFilterButtonBoss");
constexpr ClassID kFilterFlyoutBoss = NamedID("FontFilterFlyoutBoss");
constexpr ClassID kClassificationListBoss = NamedID("FontClassificationListBoss");

const BossTable kBosses{
    {.id = kFilterButtonBoss,
     .parent = kToggleButtonWidgetBoss,
     .with = {{IObserver::kIID, kFontFilterObserverImpl},
              {ITip::kIID, kFontFilterButtonTipImpl},
              {IEventHandler::kIID, kFocuslessEventHandlerImpl}}},
    {.id = kFilterFlyoutBoss,
     .parent = kDropDownWidgetBoss,
     .with = {{IControlView::kIID, kDropDownInPopupListViewImpl}}},
    {.id = kClassificationListBoss,
     .parent = kDropDownWidgetBoss,
     .with = {{IObserver::kIID, kClassificationViewObserverImpl},
              {IFontFilterData::kIID, kFontClassificationFilterDataImpl},
              {IEventHandler::kIID, kFocuslessEventHandlerImpl}}},
};

WidgetResource FilterButton(KvReal left, WidgetID id, std::string_view name, std::string_view icon,
                            ImplementationID filter) {
  return {.boss = kFilterButtonBoss,
          .id = id,
          .name = name,
          .frame = KvRect::At(left, 0, theme::kControlHeight, theme::kControlHeight),
          .icon = icon,
          .with = {{IFontFilterData::kIID, filter}}};
}

WidgetResource FavoritesButton(KvReal left) {
  return FilterButton(left, kFavoriteFilterWidgetID, "filter-favorites", "filter-favorites",
                      kFontFavoriteFilterDataImpl);
}

WidgetResource CloudButton(KvReal left) {
  return FilterButton(left, kCloudFilterWidgetID, "filter-cloud", "filter-cloud", kFontNimbraFilterDataImpl);
}

const ViewTable kViews{
    {kFontFilterControlsRsrcID,
     {.frame = KvRect::At({}, kFontFilterControlsSize),
      .children =
          {
              {.boss = kFilterFlyoutBoss,
               .id = kFilterFlyoutWidgetID,
               .name = "filters",
               .frame = KvRect::At(0, 0, 36, 24),
               .tip = "FilterFlyoutTip"_key},
              FavoritesButton(40),
              FilterButton(68, kRecentlyAddedFilterWidgetID, "filter-recent", "filter-recent",
                           kFontRecentlyAddedDataImpl),
              CloudButton(96),
          }}},
    {kAlternateFontFilterControlsRsrcID,
     {.frame = KvRect::At({}, kAlternateFontFilterControlsSize),
      .children =
          {
              {.boss = kClassificationListBoss,
               .name = "filter-class",
               .frame = KvRect::At(0, 0, 140, 24),
               .tip = "ClassificationLabelStr"_key,
               .items = {"AllClassesStr"_key, "Serif LabelStr"_key, "Slab Serif LabelStr"_key,
                         "Sans Serif LabelStr"_key, "Script LabelStr"_key, "Blackletter LabelStr"_key,
                         "Mono LabelStr"_key, "Handwritten LabelStr"_key, "Decorative LabelStr"_key}},
              FavoritesButton(144),
              CloudButton(172),
              FilterButton(200, {}, "filter-opentype", "filter-opentype", kFontOpenTypeFilterDataImpl),
              FilterButton(228, {}, "filter-similar", "filter-similar", kFontSimilarityFilterDataImpl),
          }}},
};

const StringTable kTexts{
    {"FilterFlyoutTip", "Filter fonts by class and properties", "分類とプロパティでフォントを絞り込む"},
    {"AllClassesStr", "All Classes", "すべての分類"},
    {"Clear All", "", "すべてクリア"},
    {"ClearFiltersText", "Clear the class and all properties", "分類とすべてのプロパティをクリア"},
    {"ClassificationLabelStr", "Classification", "分類"},
    {"PropertiesLabelStr", "Properties", "プロパティ"},

    {"Sans Serif", "", "サンセリフ"},
    {"Serif", "", "セリフ"},
    {"Slab Serif", "", "スラブ"},
    {"Script", "", "スクリプト"},
    {"Blackletter", "", "ブラック"},
    {"Mono", "", "等幅"},
    {"Hand", "", "手書き"},
    {"Decorative", "", "装飾"},

    {"weight", "Weight", "ウェイト"},
    {"width", "Width", "字幅"},
    {"x-Height", "", "エックスハイト"},
    {"contrast", "Contrast", "コントラスト"},
    {"StdOrCapsOnly", "Letter Case", "大文字と小文字"},
    {"FigureStyle", "Figures", "数字"},
};

}  // namespace
