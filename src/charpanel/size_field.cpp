#include "folvane/text/selection.h"
#include "folvane/widgets/field.h"
#include "plugin/factory.h"
#include "plugin/observers.h"

// In a frame that is scaled vertically the size field also shows the size on the page: "10 pt(15.00)".
// The field's `IRealData` holds that effective size.

namespace {

constexpr KvReal kNoEffectiveSize = -1;
constexpr int kEffectiveSizeDecimals = 2;
constexpr TextAttrBindingRecord kSizeBinding{.attribute = attr::kPointSize, .min = 0.1, .max = 1296};

class CharSizeObserver final : public BoundObserver<LogsUse<FollowsFrame<TARealNumberObserver>>, kSizeBinding> {
 public:
  using BoundObserver::BoundObserver;

 private:
  bool TargetToWidget(const ITextTargetAttributes& target) override {
    const KvReal effective = EffectiveSize(target);
    // The text changes with the effective size even where the size itself stays.
    if (!IsNear(effective, GetData<IRealData>(this))) Binding().SetForceRefresh(true);
    SetData<IRealData>(this, effective);
    return BoundObserver::TargetToWidget(target);
  }

  static KvReal EffectiveSize(const ITextTargetAttributes& target) {
    const auto size = target.GetOnly(attr::kPointSize);
    if (!size || !target.IsSelection()) return kNoEffectiveSize;
    const KvReal scale = QueryActiveStory()->InnerToPasteboardMatrix().d;
    return IsNear(scale, 1) ? kNoEffectiveSize : *size * scale;
  }
};
IMPLEMENTATION(CharSizeObserver);

class CCharSizeTextValue final : public CMeasurementTextValue {
 public:
  using CMeasurementTextValue::CMeasurementTextValue;

  std::optional<KvReal> ParseString(const KvString& text) const override {
    return CMeasurementTextValue::ParseString(text.Before("("));
  }

  KvString GetFormattedString(KvReal value) const override {
    const KvString size = CMeasurementTextValue::GetFormattedString(value);
    const KvReal effective = GetData<IRealData>(this);
    return effective > kTolerance ? size + "(" + StringUtils::FormatFixed(effective, kEffectiveSizeDecimals) + ")"
                                  : size;
  }
};
PERSISTENT_IMPLEMENTATION(CCharSizeTextValue);

/// The text by which the list of sizes finds its current item.
class CharSizeDDLStringData final : public CKvUnknown<IStringData> {
 public:
  using CKvUnknown::CKvUnknown;

  KvString Get() const override {
    const Ref edit = FindWidget<ITextControlData>(this, kFieldEditBoxWidgetID);
    return (edit ? edit->GetString() : stored_).Before("(");
  }

  void Set(KvString text) override { stored_ = std::move(text); }

 private:
  KvString stored_;
};
IMPLEMENTATION(CharSizeDDLStringData);

}  // namespace
