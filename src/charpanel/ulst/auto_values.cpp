/*
 * Keeps the weight and offset fields of underline and strikethrough in step with the text,
 * including their automatic value. While a field is updated from the text, its automatic length is
 * computed from the font and size, whether or not the text uses it. When the user changes the
 * field, the stored length is compared with the number shown to decide between writing the
 * automatic marker and writing the number itself.
 */
#include <cmath>

#include "calculated_value.h"
#include "folvane/fonts/font_mgr.h"
#include "folvane/object/session.h"
#include "plugin/factory.h"
#include "ulst/stroke.h"

// The first item of a weight or offset field stands for the automatic value. The attribute then holds `kAutoStroke`,
// and the field shows the length that this comes to in the selection's font.

namespace {

constexpr int kAutoItem = 0;
constexpr KvReal kLongestLength = 8640;

struct AutoStrokeValues {
  KvReal weight;
  KvReal underlineOffset;
  KvReal strikeThroughOffset;
};

/// None unless the target has one size of one installed font.
std::optional<AutoStrokeValues> ComputeAutoStrokeValues(const ITextTargetAttributes& target) {
  const auto family = target.GetOnly(attr::kFontFamily);
  const auto style = target.GetOnly(attr::kFontStyle);
  const auto size = target.GetOnly(attr::kPointSize);
  if (!family || !style || !size) return std::nullopt;
  const FontPtr font = QuerySession<IFontMgr>()->QueryFace(*family, *style);
  if (!font) return std::nullopt;

  constexpr KvReal kSizesPerStrikeThroughOffset = 3;
  const UnderlineMetrics metrics = font->GetUnderlineMetrics();
  // With a size of 12 and a thickness of 0.05 the weight is 0.6. The strikethrough offset rests on
  // the size alone: 12 / 3 = 4.
  return AutoStrokeValues{*size * metrics.thickness, *size * metrics.position, *size / kSizesPerStrikeThroughOffset};
}

// Rounds both to hundredths first, so 0.596 and 0.604 agree as 60, while 0.604 and 0.606 differ as
// 60 and 61.
bool AgreeToHundredth(KvReal a, KvReal b) {
  const auto hundredths = [](KvReal value) {
    constexpr KvReal kHundred = 100;
    constexpr KvReal kHalf = 0.5;
    return std::floor(value * kHundred + kHalf);
  };
  return IsNear(hundredths(a), hundredths(b));
}

class ULSTAutoObserver : public StrokeOption<TARealNumberObserver> {
 public:
  ULSTAutoObserver(IKvUnknown* boss, const Stroke& stroke, ClassID attribute, KvReal AutoStrokeValues::*automatic)
      : StrokeOption(boss, stroke, {.attribute = attribute, .min = -kLongestLength, .max = kLongestLength}),
        automatic_(automatic) {}

  void AutoDetach() override {
    // Clears the choice so that the automatic item is selected afresh after the next attachment;
    // `TargetToWidget` reports no change where it is already selected.
    if (const Ref list = Query<IDropDownListController>(this)) list->Deselect();
    StrokeOption::AutoDetach();
  }

 private:
  bool IsAutomatic(const ITextTargetAttributes& target) const {
    const auto values = target.GetAttributes(Bound().attribute);
    // Mixed values do not count as automatic, even if one of them is the marker.
    return values.size() == 1 && IsNear(values.front().AsNumber(), kAutoStroke);
  }

  void UpdateCalculatedValue(const ITextTargetAttributes& target) {
    const auto values = ComputeAutoStrokeValues(target);
    // The member pointer picks this field's length from the three; `*values` binds before `.*`.
    SetCalculatedValue(this, values ? std::optional(*values.*automatic_) : std::nullopt);
  }

  bool TargetToWidget(const ITextTargetAttributes& target) override {
    const Ref list = Query<IDropDownListController>(this);
    if (!list) return false;
    // Every time: the automatic item may be chosen at any moment, and another page may have changed the font.
    UpdateCalculatedValue(target);
    if (!IsAutomatic(target)) return StrokeOption::TargetToWidget(target);

    lastShown_ = kAutoStroke;
    if (list->GetSelected() == kAutoItem) return false;
    list->Select(kAutoItem);
    return true;
  }

  bool WidgetToTarget(ITextTargetAttributes& target) override {
    const Ref list = Query<IDropDownListController>(this);
    const auto number = GetWidgetData();
    if (!list) return false;
    if (!number) return Query<IControlView>(this)->IsEnabled() && WriteUnknown(target);
    // The automatic item alone is not enough: a number that differs from the stored length is
    // written as it stands. With the item selected and 0.6 stored, 0.6 leads to the marker and
    // 0.75 is written as 0.75.
    if (list->GetSelected() != kAutoItem || !AgreeToHundredth(*number, GetData<IRealData>(this)))
      return ApplyNumber(target, *number);
    // Text that is already automatic needs no second write and counts as done.
    return IsAutomatic(target) || ApplyNumber(target, kAutoStroke);
  }

  KvReal AutoStrokeValues::*const automatic_;
};

struct WeightOption : ULSTAutoObserver {
  WeightOption(IKvUnknown* boss, const Stroke& stroke)
      : ULSTAutoObserver(boss, stroke, stroke.weight, &AutoStrokeValues::weight) {}
};

// Both strokes share one weight calculation but differ in how the offset is computed, so the
// offset's member pointer is a template argument.
template <KvReal AutoStrokeValues::*automatic>
struct OffsetOption : ULSTAutoObserver {
  OffsetOption(IKvUnknown* boss, const Stroke& stroke) : ULSTAutoObserver(boss, stroke, stroke.offset, automatic) {}
};

using CharUnderlineWeightObserver = OptionOf<WeightOption, kUnderline>;
using CharUnderlineOffsetObserver = OptionOf<OffsetOption<&AutoStrokeValues::underlineOffset>, kUnderline>;
using CharStrikeThroughWeightObserver = OptionOf<WeightOption, kStrikeThrough>;
using CharStrikeThroughOffsetObserver = OptionOf<OffsetOption<&AutoStrokeValues::strikeThroughOffset>, kStrikeThrough>;
IMPLEMENTATION(CharUnderlineWeightObserver);
IMPLEMENTATION(CharUnderlineOffsetObserver);
IMPLEMENTATION(CharStrikeThroughWeightObserver);
IMPLEMENTATION(CharStrikeThroughOffsetObserver);

using ULSTCalValue = StoredCalcValue;
IMPLEMENTATION(ULSTCalValue);

}  // namespace
