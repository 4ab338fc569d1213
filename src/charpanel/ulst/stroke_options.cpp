/*
 * Ties each control of a dialog's underline and strikethrough options to one text attribute, and
 * decides when that control can be used. The classes take whatever is specific to a stroke from a
 * `Stroke`, and `OptionOf` fixes that to one of the two constants, so the same code serves both.
 * Apart from the On box's observer they build on `StrokeOption`, which disables them while the box
 * is off and otherwise asks `UpdateEnablingWhileOn`. Overrides of that add conditions on the type,
 * colour or tint, and `AutoAttach` observes the widgets behind those conditions.
 */
#include "folvane/object/session.h"
#include "folvane/text/colors.h"
#include "folvane/textpanel/stroke_observers.h"
#include "folvane/widgets/window.h"
#include "plugin/factory.h"
#include "ulst/stroke.h"

namespace {

/// The observers fill every field.
using ULSTDialogController = CDialogController;
IMPLEMENTATION(ULSTDialogController);

class TurnOnOption : public TATriObserver {
 public:
  TurnOnOption(IKvUnknown* boss, const Stroke& stroke) : TATriObserver(boss, {.attribute = stroke.on}) {}

 private:
  // The mixed state does not count as off: `StrokeOption` disables its widget only when the box is
  // unselected, so the other options stay editable for text that is only partly struck. The result
  // tells whether there was a box to set.
  bool SetWidgetToUnknown() override {
    const Ref box = Query<ITriStateControlData>(this);
    if (box) box->SetState(TriState::kMixed);
    return static_cast<bool>(box);
  }
};

// Keeps the default `UpdateEnablingWhileOn`, so the On box alone decides whether the type can be
// chosen.
struct TypeOption : StrokeOption<TATypeObserver> {
  TypeOption(IKvUnknown* boss, const Stroke& stroke) : StrokeOption(boss, stroke, {.attribute = stroke.type}) {}
};

/// Lists the colours anew each time its dialog opens.
class ColorOption : public StrokeOption<TAColorObserver> {
 public:
  ColorOption(IKvUnknown* boss, const Stroke& stroke) : ColorOption(boss, stroke, stroke.color) {}

  void AutoAttach() override {
    // Clearing has to come first: after the base has attached, it would also wipe whatever
    // attaching had put in.
    ClearValues();
    StrokeOption::AutoAttach();
  }

 protected:
  // Lets a derived class bind the same kind of list to another attribute, as `GapColorOption` does
  // with the gap colour.
  ColorOption(IKvUnknown* boss, const Stroke& stroke, ClassID attribute)
      : StrokeOption(boss, stroke, {.attribute = attribute}) {}
};

class GapColorOption : public ColorOption {
 public:
  GapColorOption(IKvUnknown* boss, const Stroke& stroke) : ColorOption(boss, stroke, stroke.gapColor) {}

  void AutoAttach() override {
    ColorOption::AutoAttach();
    // `UpdateEnablingWhileOn` reads both lists, so a change in either must reach `Update`, which
    // judges the state again. Without these two calls the widget would keep a stale state until
    // something else notified it.
    ObserveList(widgets_.type);
    ObserveList(widgets_.color);
  }

 private:
  void UpdateEnablingWhileOn() override {
    // Both conditions must hold. A type with gaps but a stroke colour of None gives true && false,
    // so the gap colour is disabled.
    const bool hasGap = CheckStrokeTypeForGap(this, widgets_.type) && !CheckStrokeColorIsNone(this, widgets_.color);
    hasGap ? EnableWidget() : DisableWidget();
  }
};

/// Also lists the colours that the text uses without a swatch, so that they can be searched for.
template <class Base>
class WithUsedColors : public Base {
 public:
  using Base::Base;

 private:
  // The swatches come first and the unnamed colours are appended, and both go to `ListColors` as
  // one list.
  void Init() override {
    const Ref swatches = UtilsBoss::QueryUtils<ISwatchUtils>();
    UIDList colors = swatches->GetSwatchList();
    std::ranges::copy(swatches->GetUnnamedColorsInUse(), std::back_inserter(colors));
    this->ListColors(colors);
  }
};

class TintOption : public StrokeOption<TATintObserver> {
 public:
  TintOption(IKvUnknown* boss, const Stroke& stroke) : TintOption(boss, stroke, stroke.tint, stroke.widgets.color) {}

  void AutoAttach() override {
    StrokeOption::AutoAttach();
    // The tint's state depends on the colour chosen in this list, so it has to be judged again
    // when that changes.
    ObserveList(colorList_);
  }

 protected:
  TintOption(IKvUnknown* boss, const Stroke& stroke, ClassID attribute, WidgetID colorList)
      : StrokeOption(boss, stroke, {.attribute = attribute}), colorList_(colorList) {}

  void UpdateEnablingWhileOn() override { UpdateTintWidgetBasedOnColor(colorList_); }

 private:
  // The stroke's colour list, or the gap's when `GapTintOption` passes that. The inherited code
  // works for both because it reads only this member.
  const WidgetID colorList_;
};

class GapTintOption : public TintOption {
 public:
  GapTintOption(IKvUnknown* boss, const Stroke& stroke)
      : TintOption(boss, stroke, stroke.gapTint, stroke.widgets.gapColor) {}

 private:
  // The type is asked first: without a gap the tint is disabled whatever the gap colour is, and
  // only otherwise does the base judge by that colour.
  void UpdateEnablingWhileOn() override {
    if (CheckStrokeTypeForGap(this, widgets_.type)) return TintOption::UpdateEnablingWhileOn();
    DisableWidget();
  }
};

class OverprintOption : public StrokeOption<TAOverprintObserver> {
 public:
  OverprintOption(IKvUnknown* boss, const Stroke& stroke)
      : OverprintOption(boss, stroke, stroke.overprint, stroke.widgets.color, stroke.widgets.tint) {}

  void AutoAttach() override {
    StrokeOption::AutoAttach();
    AttachToColorTintWidgets(colorList_, tintField_);
  }

 protected:
  OverprintOption(IKvUnknown* boss, const Stroke& stroke, ClassID attribute, WidgetID colorList, WidgetID tintField)
      : StrokeOption(boss, stroke, {.attribute = attribute}), colorList_(colorList), tintField_(tintField) {}

 private:
  // This call takes the tint field before the colour list, the reverse of
  // `AttachToColorTintWidgets`. Both are of type `WidgetID`, so the compiler would not notice a
  // swap.
  void UpdateEnablingWhileOn() override { UpdateOverprintWidgetBasedOnColorOrTint(tintField_, colorList_); }

  const WidgetID colorList_;
  const WidgetID tintField_;
};

// Overrides nothing: the inherited logic suffices once it is given the gap's attribute, colour
// list and tint field.
struct GapOverprintOption : OverprintOption {
  GapOverprintOption(IKvUnknown* boss, const Stroke& stroke)
      : OverprintOption(boss, stroke, stroke.gapOverprint, stroke.widgets.gapColor, stroke.widgets.gapTint) {}
};

using UnderlineTurnOnObserver = OptionOf<TurnOnOption, kUnderline>;
using CharUnderlineTypeObserver = OptionOf<TypeOption, kUnderline>;
using CharUnderlineColorObserver = OptionOf<ColorOption, kUnderline>;
using CharUnderlineUsedColorObserver = OptionOf<WithUsedColors<ColorOption>, kUnderline>;
using CharUnderlineGapColorObserver = OptionOf<GapColorOption, kUnderline>;
using CharUnderlineUsedGapColorObserver = OptionOf<WithUsedColors<GapColorOption>, kUnderline>;
using UnderlineTintObserver = OptionOf<TintOption, kUnderline>;
using UnderlineGapTintObserver = OptionOf<GapTintOption, kUnderline>;
using UnderlineOverprintObserver = OptionOf<OverprintOption, kUnderline>;
using UnderlineGapOverprintObserver = OptionOf<GapOverprintOption, kUnderline>;
// The macro gets an alias because the preprocessor would split `OptionOf<TurnOnOption,
// kUnderline>` at its comma into two arguments.
IMPLEMENTATION(UnderlineTurnOnObserver);
IMPLEMENTATION(CharUnderlineTypeObserver);
IMPLEMENTATION(CharUnderlineColorObserver);
IMPLEMENTATION(CharUnderlineUsedColorObserver);
IMPLEMENTATION(CharUnderlineGapColorObserver);
IMPLEMENTATION(CharUnderlineUsedGapColorObserver);
IMPLEMENTATION(UnderlineTintObserver);
IMPLEMENTATION(UnderlineGapTintObserver);
IMPLEMENTATION(UnderlineOverprintObserver);
IMPLEMENTATION(UnderlineGapOverprintObserver);

using StrikeThroughTurnOnObserver = OptionOf<TurnOnOption, kStrikeThrough>;
using CharStrikeThroughTypeObserver = OptionOf<TypeOption, kStrikeThrough>;
using CharStrikeThroughColorObserver = OptionOf<ColorOption, kStrikeThrough>;
using CharStrikeThroughUsedColorObserver = OptionOf<WithUsedColors<ColorOption>, kStrikeThrough>;
using CharStrikeThroughGapColorObserver = OptionOf<GapColorOption, kStrikeThrough>;
using CharStrikeThroughUsedGapColorObserver = OptionOf<WithUsedColors<GapColorOption>, kStrikeThrough>;
using StrikeThroughTintObserver = OptionOf<TintOption, kStrikeThrough>;
using StrikeThroughGapTintObserver = OptionOf<GapTintOption, kStrikeThrough>;
using StrikeThroughOverprintObserver = OptionOf<OverprintOption, kStrikeThrough>;
using StrikeThroughGapOverprintObserver = OptionOf<GapOverprintOption, kStrikeThrough>;
IMPLEMENTATION(StrikeThroughTurnOnObserver);
IMPLEMENTATION(CharStrikeThroughTypeObserver);
IMPLEMENTATION(CharStrikeThroughColorObserver);
IMPLEMENTATION(CharStrikeThroughUsedColorObserver);
IMPLEMENTATION(CharStrikeThroughGapColorObserver);
IMPLEMENTATION(CharStrikeThroughUsedGapColorObserver);
IMPLEMENTATION(StrikeThroughTintObserver);
IMPLEMENTATION(StrikeThroughGapTintObserver);
IMPLEMENTATION(StrikeThroughOverprintObserver);
IMPLEMENTATION(StrikeThroughGapOverprintObserver);

}  // namespace
