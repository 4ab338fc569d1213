#include "charpanel/ids.h"
#include "folvane/textpanel/text_target.h"
#include "folvane/widgets/action.h"
#include "folvane/widgets/field.h"
#include "fontmenu/views.h"
#include "plugin/implementation_ids.h"

namespace {

constexpr RsrcID kCharPanelView = NamedID("CharPanelView");

const StringTable kStrings{
    {"Character", "", "文字"},
    {"Font Size", "", "フォントサイズ"},
};

const ViewTable kViews{{
    kCharPanelView,
    {.id = kCharPanelWidgetID,
     .name = "panel",
     .frame = KvRect::At(0, 0, 296, 112),
     .with = {{kTargetServerIID, kSelectionTargetServerImpl}},
     .children =
         {
             {.frame = KvRect::At({12, 12}, kPanelFontRowSize), .view = kSearchableFontMenuView},
             {.frame = KvRect::At({12, 44}, kPanelFontRowSize), .view = kPanelFontStyleView},
             {.boss = kIconWidgetBoss,
              .frame = KvRect::At(12, 76, 16, 24),
              .icon = "font-size",
              .tip = "Font Size"_key},
             {.boss = kNumberComboWidgetBoss,
              .name = "size",
              .frame = KvRect::At(32, 76, 112, 24),
              .tip = "Font Size"_key,
              .number = {NumberFormat::Unit::kPoints, 0.1, 1296},
              .items = {"6 pt", "8 pt", "9 pt", "10 pt", "11 pt", "12 pt", "14 pt", "18 pt", "24 pt", "30 pt", "36 pt",
                        "48 pt", "60 pt", "72 pt"},
              .with = {{IObserver::kIID, kCharSizeObserverImpl},
                       {ITextValue::kIID, kCCharSizeTextValueImpl},
                       {IStringData::kIID, kCharSizeDDLStringDataImpl}}},
         }},
}};

const PanelTable kPanels{{.view = kCharPanelView, .title = "Character"_key}};

}  // namespace
