#include "charpanel/ids.h"
#include "charpanel/layout.h"
#include "folvane/textpanel/dialogs.h"
#include "folvane/textpanel/stroke_observers.h"
#include "folvane/widgets/field.h"
#include "folvane/widgets/window.h"
#include "plugin/dialog_resources.h"
#include "plugin/implementation_ids.h"

// The options of the underline and of the strikethrough: as dialogs, and as pages of others.

namespace charpanel {
namespace {

using Unit = NumberFormat::Unit;

struct StrokeControls {
  std::string_view prefix;
  const char* onLabel;
  StrokeWidgets widgets;
  ImplementationID on, weight, offset, type, tint, overprint, gapTint, gapOverprint;
  ImplementationID color, gapColor, usedColor, usedGapColor;
};

constexpr StrokeControls kUnderline{
    .prefix = "underline-",
    .onLabel = "Underline On",
    .widgets = kUnderlineWidgets,
    .on = kUnderlineTurnOnObserverImpl,
    .weight = kCharUnderlineWeightObserverImpl,
    .offset = kCharUnderlineOffsetObserverImpl,
    .type = kCharUnderlineTypeObserverImpl,
    .tint = kUnderlineTintObserverImpl,
    .overprint = kUnderlineOverprintObserverImpl,
    .gapTint = kUnderlineGapTintObserverImpl,
    .gapOverprint = kUnderlineGapOverprintObserverImpl,
    .color = kCharUnderlineColorObserverImpl,
    .gapColor = kCharUnderlineGapColorObserverImpl,
    .usedColor = kCharUnderlineUsedColorObserverImpl,
    .usedGapColor = kCharUnderlineUsedGapColorObserverImpl,
};

constexpr StrokeControls kStrikeThrough{
    .prefix = "strikethrough-",
    .onLabel = "Strikethrough On",
    .widgets = kStrikeThroughWidgets,
    .on = kStrikeThroughTurnOnObserverImpl,
    .weight = kCharStrikeThroughWeightObserverImpl,
    .offset = kCharStrikeThroughOffsetObserverImpl,
    .type = kCharStrikeThroughTypeObserverImpl,
    .tint = kStrikeThroughTintObserverImpl,
    .overprint = kStrikeThroughOverprintObserverImpl,
    .gapTint = kStrikeThroughGapTintObserverImpl,
    .gapOverprint = kStrikeThroughGapOverprintObserverImpl,
    .color = kCharStrikeThroughColorObserverImpl,
    .gapColor = kCharStrikeThroughGapColorObserverImpl,
    .usedColor = kCharStrikeThroughUsedColorObserverImpl,
    .usedGapColor = kCharStrikeThroughUsedGapColorObserverImpl,
};

constexpr KvReal kLongestLength = 8640;
constexpr NumberFormat kWeight{Unit::kPoints, 0, kLongestLength, 0.25};
constexpr NumberFormat kOffset{Unit::kPoints, -kLongestLength, kLongestLength, 0.5};
constexpr NumberFormat kTint{Unit::kPercent, 0, 100, 5};

WidgetResource As(WidgetID id, WidgetResource control) {
  control.id = id;
  return control;
}

WidgetResource List(ClassID boss, std::string_view name, KvString label, ImplementationID observer) {
  WidgetResource list = DropDown(name, std::move(label), observer);
  list.boss = boss;
  return list;
}

WidgetResource Length(std::string_view name, KvString label, ImplementationID observer, NumberFormat format,
                      std::vector<KvString> presets) {
  presets.insert(presets.begin(), {"Auto"_key, "-"});
  WidgetResource field = NumberField(name, std::move(label), observer, format, std::move(presets));
  field.with.push_back({IComboBoxCalculatedValue::kIID, kULSTCalValueImpl});
  return field;
}

WidgetResource Tint(std::string_view name, KvString label, ImplementationID observer) {
  return NumberField(name, std::move(label), observer, kTint, {"10%", "25%", "50%", "75%", "100%"});
}

enum class Colors { kSwatches, kUsedToo };

/// A control comes after those on which its being enabled depends.
WidgetResource Options(const StrokeControls& stroke, Colors colors) {
  const StrokeWidgets& ids = stroke.widgets;
  const bool used = colors == Colors::kUsedToo;
  const Rows on{{As(ids.on, CheckBox("on", KvString::Key(stroke.onLabel), stroke.on))}};
  const Rows shape{
      {As(ids.weight, Length("weight", "Stroke Weight"_key, stroke.weight, kWeight,
                             {"0.25 pt", "0.5 pt", "0.75 pt", "1 pt", "2 pt", "3 pt", "4 pt", "6 pt", "12 pt"})),
       As(ids.type, List(kStrokeTypeListWidgetBoss, "type", "Stroke Type"_key, stroke.type))},
      {As(ids.offset, Length("offset", "Offset"_key, stroke.offset, kOffset,
                             {"-3 pt", "-2 pt", "-1 pt", "0 pt", "1 pt", "2 pt", "3 pt", "4 pt", "6 pt"}))},
  };
  const Rows ink{
      {As(ids.color, List(kColorListWidgetBoss, "color", "Color"_key, used ? stroke.usedColor : stroke.color)),
       As(ids.gapColor,
          List(kColorListWidgetBoss, "gap-color", "Gap Color"_key, used ? stroke.usedGapColor : stroke.gapColor))},
      {As(ids.tint, Tint("tint", "Tint"_key, stroke.tint)),
       As(ids.gapTint, Tint("gap-tint", "Gap Tint"_key, stroke.gapTint))},
      {CheckBox("overprint", "Overprint Stroke"_key, stroke.overprint),
       CheckBox("gap-overprint", "Overprint Gap"_key, stroke.gapOverprint)},
  };
  return As(ids.notifier, Page({Form(stroke.prefix, on), Form(stroke.prefix, shape), Form(stroke.prefix, ink)}));
}

WidgetResource Dialog(ImplementationID data) {
  return {.boss = kTextDialogBoss,
          .with = {{ITextPanelData::kIID, data}, {CDialogController::kIID, kULSTDialogControllerImpl}}};
}

const ViewTable kViews{
    {kUnderlineDialog, Dialog(kCharUnderlineDialogRsrcDataImpl)},
    {kUnderlineDialogRsrcs.view, Options(kUnderline, Colors::kSwatches)},
    {kUnderlineDialogRsrcs.title, Title("Underline Options"_key)},
    {kUnderlineCoreRsrcs.view, Options(kUnderline, Colors::kSwatches)},
    {kUnderlineCoreRsrcs.title, Title("Underline"_key)},
    {kFindUnderlineCoreRsrcs.view, Options(kUnderline, Colors::kUsedToo)},
    {kFindUnderlineCoreRsrcs.title, Title("Underline"_key)},

    {kStrikeThroughDialog, Dialog(kCharStrikeThroughDialogRsrcDataImpl)},
    {kStrikeThroughDialogRsrcs.view, Options(kStrikeThrough, Colors::kSwatches)},
    {kStrikeThroughDialogRsrcs.title, Title("Strikethrough Options"_key)},
    {kStrikeThroughCoreRsrcs.view, Options(kStrikeThrough, Colors::kSwatches)},
    {kStrikeThroughCoreRsrcs.title, Title("Strikethrough"_key)},
    {kFindStrikeThroughCoreRsrcs.view, Options(kStrikeThrough, Colors::kUsedToo)},
    {kFindStrikeThroughCoreRsrcs.title, Title("Strikethrough"_key)},
};

}  // namespace
}  // namespace charpanel
