/*
 * Connects the panel's check boxes to text attributes, with the attribute fixed as a template
 * argument, so that most boxes are no more than an alias. `CheckBox` serves attributes that are
 * plain flags, while `ValueToggle` replaces the conversion in both directions so that several
 * boxes can share one attribute, as small caps and all caps share the capital mode. Bold and
 * italic go through a font trait observer and have no attribute binding here. Where `LogsUse` or
 * another wrapper is in the chain, it sits between the binding and `TATriObserver`, so a class can
 * gain or lose it without a change to how it reads or writes.
 */
#include "folvane/textpanel/font_trait_observer.h"
#include "plugin/factory.h"
#include "plugin/observers.h"

namespace {

/// A box for an attribute that is on or off.
template <ClassID attribute, class Base = TATriObserver>
using CheckBox = BoundObserver<Base, TextAttrBindingRecord{.attribute = attribute}>;

/// A box that is on while the attribute has one of its several values. Turning it off writes 0. `Tells` says whom an
/// edit is told to.
template <ClassID attribute, std::int32_t onValue, template <class> class Tells = LogsUse>
class ValueToggle final : public CheckBox<attribute, Tells<TATriObserver>> {
 public:
  using ValueToggle::BoundObserver::BoundObserver;

 private:
  // Another value of the same attribute reads as off. With the capital mode at all caps,
  // `CharCapsObserver` shows on and `CharSmallCapsObserver` off, though neither knows of the
  // other.
  bool GetAttrBool(const Attribute& value) const override { return value.AsNumber() == onValue; }

  // Turns the box's state into the number to store, and answers false when there is nothing to
  // store.
  bool SetAttribute(Attribute& value) const override {
    // The base class depends on the template arguments, so without `this->` the compiler would not
    // look for the name there.
    const TriState state = this->GetWidgetData();
    // A mixed box stands for no single value, so it must not reach `SetNumber`; treating it as off
    // would write 0 over text that has the value in part.
    return state != TriState::kMixed && value.SetNumber(state == TriState::kOn ? onValue : 0);
  }
};

// Takes the trait as a template argument so that the constructor needs nothing but the boss, like
// those of the other boxes.
template <FontStyleTrait trait>
struct FontTraitToggle final : TAFontTraitObserver {
  explicit FontTraitToggle(IKvUnknown* boss) : TAFontTraitObserver(boss, trait) {}
};

using CharBoldObserver = FontTraitToggle<FontStyleTrait::kBold>;
using CharItalicObserver = FontTraitToggle<FontStyleTrait::kItalic>;
using CharUnderlineObserver = ValueToggle<attr::kUnderline, 1>;
using CharStrikedObserver = CheckBox<attr::kStrikeThrough, LogsUse<TATriObserver>>;
using CharSmallCapsObserver = ValueToggle<attr::kCapitalMode, caps::kSmallCaps>;
using CharCapsObserver = ValueToggle<attr::kCapitalMode, caps::kAllCaps>;
using CharSuperScriptObserver = ValueToggle<attr::kPosition, position::kSuperscript>;
using CharSubScriptObserver = ValueToggle<attr::kPosition, position::kSubscript, NotesFeatureUse>;
using CharLigatureObserver = CheckBox<attr::kLigatures>;
using CharNoBreakObserver = CheckBox<attr::kNoBreak>;
IMPLEMENTATION(CharBoldObserver);
IMPLEMENTATION(CharItalicObserver);
IMPLEMENTATION(CharUnderlineObserver);
IMPLEMENTATION(CharStrikedObserver);
IMPLEMENTATION(CharSmallCapsObserver);
IMPLEMENTATION(CharCapsObserver);
IMPLEMENTATION(CharSuperScriptObserver);
IMPLEMENTATION(CharSubScriptObserver);
IMPLEMENTATION(CharLigatureObserver);
IMPLEMENTATION(CharNoBreakObserver);

// OpenType features

using OTSlashZeroCBObserver = CheckBox<attr::kSlashedZero>;
using OTHistoricalCBObserver = CheckBox<attr::kHistorical>;
using OTOrdinalCBObserver = CheckBox<attr::kOrdinals>;
using OTTitlingCBObserver = CheckBox<attr::kTitling>;
using OTFractionsCBObserver = CheckBox<attr::kFractions>;
using OTSwashCBObserver = CheckBox<attr::kSwash>;
using OTDiscLigCBObserver = CheckBox<attr::kDiscretionaryLigatures>;
using OTContextAltCBObserver = CheckBox<attr::kContextualAlternates>;
using OTOverlapswashCBObserver = CheckBox<attr::kOverlapSwash>;
using OTStylisticAlternatesCBObserver = CheckBox<attr::kStylisticAlternates>;
using OTStretchAlternatesCBObserver = CheckBox<attr::kStretchAlternates>;
IMPLEMENTATION(OTSlashZeroCBObserver);
IMPLEMENTATION(OTHistoricalCBObserver);
IMPLEMENTATION(OTOrdinalCBObserver);
IMPLEMENTATION(OTTitlingCBObserver);
IMPLEMENTATION(OTFractionsCBObserver);
IMPLEMENTATION(OTSwashCBObserver);
IMPLEMENTATION(OTDiscLigCBObserver);
IMPLEMENTATION(OTContextAltCBObserver);
IMPLEMENTATION(OTOverlapswashCBObserver);
IMPLEMENTATION(OTStylisticAlternatesCBObserver);
IMPLEMENTATION(OTStretchAlternatesCBObserver);

/// On for any alternate; turning it on chooses the first.
class OTStylisticAltCBObserver final : public CheckBox<attr::kStylisticAlternate> {
 public:
  using BoundObserver::BoundObserver;

 private:
  // Alternates 1, 2 and 3 all read as on and 0 as off, so the box does not tell which alternate
  // the text has.
  bool GetAttrBool(const Attribute& attribute) const override { return attribute.AsNumber() > 0; }
};
IMPLEMENTATION(OTStylisticAltCBObserver);

/// Tells analytics when it is turned on.
class OTJustificationAlternatesCBObserver final : public CheckBox<attr::kJustificationAlternates> {
 public:
  using BoundObserver::BoundObserver;

  void Update(const Notification& notification) override {
    // A change to on is the one thing logged. Being muted stops the log entry but not the call
    // below, and a notification under another protocol is not taken for a click even if its change
    // has the same number.
    if (!IsMuted() && notification.protocol == ITriStateControlData::kIID && notification.change == kTrueStateMsg)
      LogControlUse(this);
    // Passed on in every case, because the base class does the actual work of the box.
    BoundObserver::Update(notification);
  }
};
IMPLEMENTATION(OTJustificationAlternatesCBObserver);

// CJK features

using CharWarichuObserver = CheckBox<attr::kWarichu>;
using TAOTFHVKanaObserver = CheckBox<attr::kHVKana>;
using TAOTFProportionalObserver = CheckBox<attr::kProportionalMetrics>;
using TAOTFRomanItalicsObserver = CheckBox<attr::kRomanItalics>;
using CJKGridTrackingObserver = CheckBox<attr::kGridTracking>;
using ScaleAffectsLineHeightObserver = CheckBox<attr::kScaleAffectsLineHeight>;
IMPLEMENTATION(CharWarichuObserver);
IMPLEMENTATION(TAOTFHVKanaObserver);
IMPLEMENTATION(TAOTFProportionalObserver);
IMPLEMENTATION(TAOTFRomanItalicsObserver);
IMPLEMENTATION(CJKGridTrackingObserver);
IMPLEMENTATION(ScaleAffectsLineHeightObserver);

}  // namespace
