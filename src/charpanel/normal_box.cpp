/*
 * Tests text for outline, underline and capitals through one table, and drives a check box from
 * the result. Each row of the table pairs an attribute with the functions that know its on and off
 * values, so the observer can read or clear emphasis without knowing the kinds. The same functions
 * can also build an edit command for a range of a story.
 */
#include "normal_attributes.h"
#include "plugin/factory.h"
#include "plugin/observers.h"

namespace {

/// An emphasis that is one value of a numeric attribute.
class ValueFunctions : public ITACharNormalDataFunctions {
 public:
  constexpr ValueFunctions(KvReal on, KvReal off) : on_(on), off_(off) {}

  void AddToList(AttributeBossList& list, bool on, ClassID attribute) const override {
    auto value = Attribute::Create(attribute);
    if (value && value->SetNumber(on ? on_ : off_)) list.ApplyAttribute(*std::move(value));
  }

  // Compares with the on value alone. An attribute with several on values, such as the capital
  // mode, therefore needs a row for each of them.
  bool IsOn(const Attribute& value) const override { return IsNear(value.AsNumber(), on_); }

 protected:
  ~ValueFunctions() = default;

 private:
  const KvReal on_;
  const KvReal off_;
};

struct TAOutlineFunctions final : ValueFunctions {
  static constexpr KvReal kWeight = 0.25;
  static constexpr KvReal kNoOutline = -1;

  constexpr TAOutlineFunctions() : ValueFunctions(kWeight, kNoOutline) {}

  void AddToList(AttributeBossList& list, bool on, ClassID attribute) const override {
    ValueFunctions::AddToList(list, on, attribute);
    list.ApplyAttribute({attr::kOutlineColor, swatch::kNone});
  }
};

struct TAUnderlineFunctions final : ValueFunctions {
  constexpr TAUnderlineFunctions() : ValueFunctions(true, false) {}
};

struct TACapsFunctions final : ValueFunctions {
  constexpr explicit TACapsFunctions(std::int32_t mode) : ValueFunctions(mode, caps::kNormal) {}
};

constexpr TAOutlineFunctions kOutline;
constexpr TAUnderlineFunctions kUnderline;
constexpr TACapsFunctions kAllCaps(caps::kAllCaps);
constexpr TACapsFunctions kSmallCaps(caps::kSmallCaps);

// The rows hold references, so the function objects must have static storage; a temporary here
// would leave them dangling. The two capital rows differ in what they detect, but clearing either
// writes `caps::kNormal`.
constexpr CharNormalAttr kNormalAttrs[] = {
    {attr::kOutlineWeight, kOutline},
    {attr::kUnderline, kUnderline},
    {attr::kCapitalMode, kAllCaps},
    {attr::kCapitalMode, kSmallCaps},
};

/// Checked while the text has no emphasis. Checking it clears the emphasis; unchecking it has no meaning, so the box
/// stays checked.
class CharNormalObserver final
    : public BoundObserver<TATriObserver, TextAttrBindingRecord{.attribute = attr::kUnderline}> {
 public:
  using BoundObserver::BoundObserver;

 private:
  bool TargetToWidget(const ITextTargetAttributes& target) override {
    // More than one value for an attribute already rules out normal text; a missing attribute does
    // not.
    const bool normal = std::ranges::none_of(CharNormalAttrTable(), [&](const CharNormalAttr& entry) {
      const auto values = target.GetAttributes(entry.attribute);
      return values.size() > 1 || (!values.empty() && entry.functions.IsOn(values.front()));
    });
    const Ref box = Query<IBooleanControlData>(this);
    // `lastState_` starts as false, so a first result of false leaves the box alone unless a
    // refresh is forced.
    if (!box || (normal == lastState_ && !Binding().GetForceRefresh())) return false;
    box->Select(normal);
    lastState_ = normal;
    Binding().SetForceRefresh(false);
    return true;
  }

  bool WidgetToTarget(ITextTargetAttributes& target) override {
    const Ref box = Query<IBooleanControlData>(this);
    if (!box || box->IsSelected() == lastState_) return false;
    // Has to follow the comparison above. It holds for both branches, because the box ends up
    // checked either way.
    lastState_ = true;
    if (!box->IsSelected()) {
      box->Select();
      return true;
    }

    AttributeBossList plain;
    for (const CharNormalAttr& entry : CharNormalAttrTable()) entry.functions.AddToList(plain, false, entry.attribute);
    return std::ranges::all_of(plain, [&](const Attribute& attribute) { return target.ApplyAttribute(attribute); });
  }

  bool lastState_ = false;
};
IMPLEMENTATION(CharNormalObserver);

}  // namespace

std::span<const CharNormalAttr> CharNormalAttrTable() { return kNormalAttrs; }

Ref<ICommand> ITACharNormalDataFunctions::ApplyToText(ITextModel& story, RangeData range, bool on,
                                                      ClassID attribute) const {
  AttributeEdit edit{range};
  AddToList(edit.apply, on, attribute);
  return story.ApplyCmd({std::move(edit)});
}
