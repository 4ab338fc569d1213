/*
 * Binds the number fields of character formatting to text attributes, each through a constant
 * record that names the attribute and its limits. Most fields need no code beyond that record, as
 * the shared observer bases do the reading and writing. Leading has its own class because its
 * attribute can hold a marker for automatic leading: the field then shows a computed length, while
 * the marker is what gets written back.
 */
#include "calculated_value.h"
#include "plugin/factory.h"
#include "plugin/observers.h"

namespace {

using Record = TextAttrBindingRecord;

constexpr KvReal kPercent = 100;
constexpr Record kBaselineShift{.attribute = attr::kBaselineShift, .min = -5000, .max = 5000};
constexpr Record kTracking{.attribute = attr::kTracking, .min = -1000, .max = 10000, .factor = 1000};
constexpr Record kWidth{.attribute = attr::kHorizontalScale, .min = 0.01, .max = 10, .factor = kPercent};
constexpr Record kHeight{.attribute = attr::kVerticalScale, .min = 0.01, .max = 10, .factor = kPercent};
constexpr Record kSkew{.attribute = attr::kSkew, .min = -85, .max = 85};
constexpr Record kTsume{.attribute = attr::kTsume, .min = 0, .max = 10, .factor = kPercent};
constexpr Record kRotation{.attribute = attr::kRotation, .min = -360, .max = 360};
constexpr Record kJidori{.attribute = attr::kJidori, .min = 0, .max = 20};
constexpr Record kLeading{.attribute = attr::kLeading, .min = 0, .max = 5000};

// The record is a template argument, so it has to be a compile-time constant, and each different
// record yields a class of its own to register.
template <Record binding>
using RealObserver = BoundObserver<LogsUse<TARealNumberObserver>, binding>;

using CharBaseLineObserver = RealObserver<kBaselineShift>;
using CharTrackingObserver = RealObserver<kTracking>;
using CharWidthObserver = RealObserver<kWidth>;
using CharHeightObserver = RealObserver<kHeight>;
using CharFontSkewObserver = RealObserver<kSkew>;
using CharTsumeObserver = RealObserver<kTsume>;
using CharRotationObserver = RealObserver<kRotation>;
using CharJidoriObserver = BoundObserver<LogsUse<TAInt16Observer>, kJidori>;
using GridJidoriObserver = CharJidoriObserver;
IMPLEMENTATION(CharBaseLineObserver);
IMPLEMENTATION(CharTrackingObserver);
IMPLEMENTATION(CharWidthObserver);
IMPLEMENTATION(CharHeightObserver);
IMPLEMENTATION(CharFontSkewObserver);
IMPLEMENTATION(CharTsumeObserver);
IMPLEMENTATION(CharRotationObserver);
IMPLEMENTATION(CharJidoriObserver);
IMPLEMENTATION(GridJidoriObserver);

/// Shows automatic leading as the length that it comes to: "(14.4 pt)".
class CharLeadingObserver final : public BoundObserver<TARealNumberObserver, kLeading> {
 public:
  using BoundObserver::BoundObserver;

 private:
  bool TargetToWidget(const ITextTargetAttributes& target) override {
    // Also for fixed leading, so that the value is right at the moment the user chooses the automatic entry.
    const auto size = target.GetOnly(attr::kPointSize);
    // The size must be the same throughout, but the first factor will do. A size of 12 with a
    // factor of 1.2 gives 14.4; mixed sizes give no calculated value.
    const auto factor = target.GetFirst(attr::kAutoLeadingFactor);
    SetCalculatedValue(this, size && factor ? std::optional(*size * *factor) : std::nullopt);
    return BoundObserver::TargetToWidget(target);
  }

  bool ApplyAttrToWidget(const Attribute& attribute, bool mixed) override {
    const Ref field = Query<ITextValue>(this);
    if (!field) return false;
    // Mixed leading goes to the base even when `attribute` is automatic, as one calculated length
    // would not hold for all of the text.
    if (mixed || !IsNear(attribute.AsNumber(), kAutoLeading)) return BoundObserver::ApplyAttrToWidget(attribute, mixed);

    lastShown_ = kAutoLeading;
    field->SetControlState(ITextValue::TextControlState::kCalculated);
    Binding().SetForceRefresh(false);
    return true;
  }

  // Writes the marker, not the length on show: a field that shows 14.4 as calculated stores
  // `kAutoLeading`, so the leading stays automatic.
  bool SetAttribute(Attribute& attribute) const override {
    const Ref field = Query<ITextValue>(this);
    return field && field->IsCalculated() ? attribute.SetNumber(kAutoLeading) : BoundObserver::SetAttribute(attribute);
  }
};
IMPLEMENTATION(CharLeadingObserver);

using CharLeadingCBCalcValue = StoredCalcValue;
IMPLEMENTATION(CharLeadingCBCalcValue);

}  // namespace
