// The family and style combo boxes, and the button for the axes of a variable font.

#include "folvane/fontmenu/font_list_drawing.h"
#include "folvane/textpanel/dialogs.h"
#include "folvane/textpanel/font_observers.h"
#include "folvane/widgets/event_handler.h"
#include "folvane/widgets/field.h"
#include "folvane/widgets/owner_draw.h"
#include "fontmenu/font_widgets.h"
#include "fontmenu/variable_fonts.h"
#include "fontmenu/views.h"
#include "plugin/implementation_ids.h"

namespace {

constexpr ClassID kFamilyListBoss = NamedID("FamilyListBoss");
constexpr ClassID kFamilyComboBoss = NamedID("FamilyComboBoss");
constexpr ClassID kStyleComboBoss = NamedID("StyleComboBoss");
constexpr ClassID kPreviewStyleComboBoss = NamedID("PreviewStyleComboBoss");
constexpr ClassID kVarFontButtonBoss = NamedID("VarFontButtonBoss");

constexpr KvReal kRowHeight = theme::kControlHeight;
constexpr KvReal kGap = 4;

const StringTable kStrings{
    {"Variable Font", "", "バリアブルフォント"},
};

constexpr BossEntry kDrawing{IFontListDrawing::kIID, kFontListDrawingImpl};
constexpr BossEntry kRowData{IFontWidgetOwnerDrawData::kIID, kQYFontWidgetOwnerDrawDataImpl};
constexpr BossEntry kAttrClasses{IFontAttrClassData::kIID, kFontAttrClassDataImpl};

const BossTable kBosses{
    {.id = kFamilyListBoss,
     .parent = kDropDownWidgetBoss,
     .with = {{IFontSource::kIID, kFontFamilySourceImpl},
              {IStringListControlData::kIID, kFontRowTextsImpl},
              {IEventHandler::kIID, kFontFamilyDropDownEHImpl}}},
    {.id = kFontFamilyDropDownBoss,
     .parent = kFamilyListBoss,
     .with = {{IControlView::kIID, kQYFontFamilyDropDownListViewImpl},
              {IOwnerDrawItem::kIID, kQYFamilyOwnerDrawItemImpl},
              kRowData}},
    {.id = kWODFontFamilyDropDownBoss,
     .parent = kFamilyListBoss,
     .with = {{IControlView::kIID, kHostFontListViewImpl},
              {IOwnerDrawItem::kIID, kFontFamilyOwnerDrawItemImpl},
              {IObserver::kIID, kCharFontObserverImpl},
              kDrawing}},
    {.id = kFontFamilyEditBoxBoss,
     .parent = kEditBoxWidgetBoss,
     .with = {{IEventHandler::kIID, kCharFontFamilyCBEditboxEHImpl}}},
    {.id = kFontFamilyRowBoss,
     .parent = kDropDownElementBoss,
     .with = {{IControlView::kIID, kQYFontFamilyMenuElementViewImpl}, kDrawing}},
    {.id = kFamilyComboBoss,
     .parent = kComboBoxWidgetBoss,
     .with = {{IStyleNameData::kIID, kStyleNameDataImpl}, {kAppliesChoiceIID, kAppliesChoiceImpl}}},

    {.id = kWODFontStyleDropDownBoss,
     .parent = kDropDownWidgetBoss,
     .with = {{IControlView::kIID, kQYFontStyleDropDownListViewImpl},
              {IOwnerDrawItem::kIID, kFontStyleOwnerDrawItemImpl},
              kRowData,
              kDrawing}},
    {.id = kFontStyleRowBoss,
     .parent = kDropDownElementBoss,
     .with = {{IControlView::kIID, kQYFontStyleMenuElementViewImpl}, kDrawing}},
    {.id = kStyleComboBoss, .parent = kComboBoxWidgetBoss, .with = {{IObserver::kIID, kWODFontStyleObserverImpl}}},
    {.id = kPreviewStyleComboBoss,
     .parent = kStyleComboBoss,
     .with = {{IComboboxAttributes::kIID, kWODCharFontStyleCBAttributesImpl},
              {IUIDListData::kIID, kUIDListDataImpl},
              {kRomanStyleNamesIID, kQYRomanStyleNamesListControlDataImpl},
              kAttrClasses}},

    {.addTo = kCharacterStyleDialogBoss,
     .with = {{kTargetServerIID, kQYCharStyleTargetServerImpl},
              {CControlViewObservers::kIID, kQYStyleMenuObserversImpl}}},

    {.id = kVarFontButtonBoss,
     .parent = kButtonWidgetBoss,
     .with = {{IEventHandler::kIID, kVarFontSliderPopupWidgetEHImpl},
              {IObserver::kIID, kVarFontSliderObserverImpl},
              {IVarFontAuxiliaryInfo::kIID, kVarFontAuxiliaryInfoImpl},
              {ITip::kIID, kVarFontButtonTipImpl},
              kAttrClasses}},
    {.addTo = kUtilsBoss, .with = {{IVariableFontsUIUtils::kIID, kVariableFontsUIUtilsImpl}}},
};

/// The family fills the first row of a view of this size, and the style the last, less the button if it has one.
KvRect FamilyFrame(KvPoint size) { return {0, 0, size.x, kRowHeight}; }
KvRect LastRow(KvPoint size) { return {0, size.y - kRowHeight, size.x, size.y}; }
KvRect StyleFrame(KvPoint size) { return {0, size.y - kRowHeight, size.x - kRowHeight - kGap, size.y}; }

WidgetResource Family(WidgetID id, std::string_view name, KvPoint viewSize, ImplementationID parts,
                      ImplementationID observer) {
  return {.boss = kFamilyComboBoss,
          .id = id,
          .name = name,
          .frame = FamilyFrame(viewSize),
          .tip = "Font Family"_key,
          .with = {{IComboboxAttributes::kIID, parts}, {IObserver::kIID, observer}}};
}

WidgetResource Style(ClassID boss, WidgetID id, std::string_view name, const KvRect& frame) {
  return {.boss = boss, .id = id, .name = name, .frame = frame, .tip = "Font Style"_key};
}

WidgetResource AxesButton(std::string_view name, KvPoint viewSize) {
  return {.boss = kVarFontButtonBoss,
          .id = kVarFontButtonWidgetID,
          .name = name,
          .frame = KvRect::At(viewSize - KvPoint{kRowHeight, kRowHeight}, {kRowHeight, kRowHeight}),
          .icon = "font-axes",
          .enabled = false};
}

WidgetResource PanelStyle() {
  constexpr KvPoint kSize = kPanelFontRowSize;
  return {.frame = KvRect::At({}, kSize),
          .children = {Style(kPreviewStyleComboBoss, kPlainStyleWidgetID, "font-style", StyleFrame(kSize)),
                       AxesButton("font-axes", kSize)}};
}

WidgetResource StripControls() {
  constexpr KvPoint kSize = kStripFontControlsSize;
  return {.frame = KvRect::At({}, kSize),
          .with = {{IObserver::kIID, kFontPanelPrefObserverImpl}, {IMMFamilyPSNameData::kIID, kMMFamilyPSNameDataImpl}},
          .children = {
              Family(kPreviewFamilyWidgetID, "strip-font-family", kSize, kCharFontFamilyCBAttributesImpl,
                     kCFontFamilyStyleObserverImpl),
              Family(kPlainFamilyWidgetID, "strip-plain-font-family", kSize, kCharFontFamilyCBAttributesImpl,
                     kCFontFamilyStyleObserverImpl),
              Style(kPreviewStyleComboBoss, kPreviewStyleWidgetID, "strip-font-style", StyleFrame(kSize)),
              Style(kStyleComboBoss, kPlainStyleWidgetID, "strip-plain-font-style", StyleFrame(kSize)),
              AxesButton("strip-font-axes", kSize),
          }};
}

WidgetResource DialogControls(std::string_view familyName, std::string_view styleName, ImplementationID observer) {
  constexpr KvPoint kSize = kDialogFontControlsSize;
  return {.frame = KvRect::At({}, kSize),
          .with = {{IMMFamilyPSNameData::kIID, kMMFamilyPSNameDataImpl}},
          .children = {Family(kPreviewFamilyWidgetID, familyName, kSize, kWODCharFontFamilyCBAttributesImpl, observer),
                       Style(kPreviewStyleComboBoss, kPreviewStyleWidgetID, styleName, LastRow(kSize))}};
}

const ViewTable kViews{
    {kPanelFontStyleView, PanelStyle()},
    {kStripFontControlsView, StripControls()},
    {kDialogFontControlsView, DialogControls("dialog-font-family", "dialog-font-style", kWCharFontFamilyObserverImpl)},
    {kFindFontControlsView, DialogControls("find-font-family", "find-font-style", kFindTextFontFamilyObserverImpl)},
};

}  // namespace
