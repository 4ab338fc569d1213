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

constexpr KvReal kGap = 4;
constexpr KvReal kFlyoutWidth = 36;
constexpr KvReal kClassificationListWidth = 140;

/// Places the controls from left to right, a gap apart, keeping their sizes.
std::vector<WidgetResource> InARow(std::vector<WidgetResource> controls) {
  KvReal left = 0;
  for (WidgetResource& control : controls) {
    control.frame = KvRect::At(left, 0, control.frame.Width(), control.frame.Height());
    left = control.frame.right + kGap;
  }
  return controls;
}

WidgetResource FilterButton(WidgetID id, std::string_view name, std::string_view icon, ImplementationID filter) {
  return {.boss = kFilterButtonBoss,
          .id = id,
          .name = name,
          .frame = KvRect::At(0, 0, theme::kControlHeight, theme::kControlHeight),
          .icon = icon,
          .with = {{IFontFilterData::kIID, filter}}};
}

WidgetResource FavoritesButton() {
  return FilterButton(kFavoriteFilterWidgetID, "filter-favorites", "filter-favorites", kFontFavoriteFilterDataImpl);
}

WidgetResource CloudButton() {
  return FilterButton(kCloudFilterWidgetID, "filter-cloud", "filter-cloud", kFontNimbraFilterDataImpl);
}

const ViewTable kViews{
    {kFontFilterControlsRsrcID,
     {.frame = KvRect::At({}, kFontFilterControlsSize),
      .children = InARow({
          {.boss = kFilterFlyoutBoss,
           .id = kFilterFlyoutWidgetID,
           .name = "filters",
           .frame = KvRect::At(0, 0, kFlyoutWidth, theme::kControlHeight),
           .tip = "FilterFlyoutTip"_key},
          FavoritesButton(),
          FilterButton(kRecentlyAddedFilterWidgetID, "filter-recent", "filter-recent", kFontRecentlyAddedDataImpl),
          CloudButton(),
      })}},
    {kAlternateFontFilterControlsRsrcID,
     {.frame = KvRect::At({}, kAlternateFontFilterControlsSize),
      .children = InARow({
          {.boss = kClassificationListBoss,
           .name = "filter-class",
           .frame = KvRect::At(0, 0, kClassificationListWidth, theme::kControlHeight),
           .tip = "ClassificationLabelStr"_key,
           .items = {"AllClassesStr"_key, "Serif LabelStr"_key, "Slab Serif LabelStr"_key, "Sans Serif LabelStr"_key,
                     "Script LabelStr"_key, "Blackletter LabelStr"_key, "Mono LabelStr"_key, "Handwritten LabelStr"_key,
                     "Decorative LabelStr"_key}},
          FavoritesButton(),
          CloudButton(),
          FilterButton({}, "filter-opentype", "filter-opentype", kFontOpenTypeFilterDataImpl),
          FilterButton({}, "filter-similar", "filter-similar", kFontSimilarityFilterDataImpl),
      })}},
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
