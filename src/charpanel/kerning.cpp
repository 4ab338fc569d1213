/*
 * Runs the kerning field and the drop-down of kerning methods, which both write two attributes
 * together: the method, and a kerning that is either a number or `kKernByMethod`. When
 * `CharKerningObserver` reads the text, it leaves the pair's kern, the method and a flag for
 * allowed numbers in data on the boss. `CharPairKernCBCalcValue` and `CharKerningValidation`
 * answer from that data without calling the observer, so what they say is as fresh as its last
 * reading. Picking a method writes the method and the marker; entering a number goes through the
 * base class.
 */
#include "calculated_value.h"
#include "charpanel/ids.h"
#include "folvane/object/locale.h"
#include "folvane/text/selection.h"
#include "folvane/text/text_utils.h"
#include "plugin/factory.h"
#include "plugin/observers.h"

// The kerning field lists the kerning methods above its numbers. While a method is in force the field is in its
// calculated state: at a caret it shows the pair's kern, "(-40)", and elsewhere the method's name.

namespace {

// The factor turns em into the field's thousandths: -0.04 em shows as -40.
constexpr TextAttrBindingRecord kKerningBinding{
    .attribute = attr::kKerning, .min = -1000, .max = 10000, .factor = 1000};
constexpr TextAttrBindingRecord kMethodBinding{.attribute = attr::kKerningMethod};
constexpr int kLimitDecimals = 2;
// Compared with the text of the list's items, so the list must spell the preset in just this way.
constexpr const char* kZeroPreset = "0";

struct Method {
  ClassID id;
  KvString name;
};

/// In the order of the registry.
std::vector<Method> AllMethods() {
  std::vector<Method> methods;
  for (const auto& provider : QueryProviders<IKerningMethod>(IKerningMethod::kService))
    methods.push_back({GetClass(*provider), provider->GetName()});
  return methods;
}

// Drops the Roman-only method unless the locale is CJK. Both the field's list and the drop-down
// are filled from here.
std::vector<Method> MethodsOfLocale() {
  std::vector<Method> methods = AllMethods();
  if (!WLocaleSetting::GetLocale().IsCJK())
    std::erase_if(methods, [](const Method& method) { return method.id == kRomanOnlyKerningBoss; });
  return methods;
}

/// Empty for an unknown method.
KvString NameOf(ClassID id) {
  // Searches all methods, not just those of the locale, so text that uses a method left out of the
  // menus still gets its name.
  const auto methods = AllMethods();
  const auto found = std::ranges::find(methods, id, &Method::id);
  return found == methods.end() ? KvString() : found->name.Translated();
}

// Answers with a copy of the id, since the default list lives only as long as the call.
std::optional<ClassID> MethodNamed(const KvString& name, const std::vector<Method>& methods = AllMethods()) {
  const auto found = std::ranges::find(methods, name, &Method::name);
  return found == methods.end() ? std::nullopt : std::optional(found->id);
}

/// What can be said and done about kerning where the selection is.
struct PairKern {
  // Empty when there is no caret between characters or no kern could be computed.
  std::optional<KvReal> kern;  ///< By the method, in the field's units.
  bool numbersAllowed = false;
  bool zeroAllowed = true;
};

class CharKerningObserver final : public BoundObserver<LogsUse<FollowsFrame<TARealNumberObserver>>, kKerningBinding> {
 public:
  using BoundObserver::BoundObserver;

  void AutoAttach() override {
    // Done before the base class attaches, so that the list is complete by the time the base class
    // works with it.
    AddKerningMethodItems();
    BoundObserver::AutoAttach();
  }

  void AutoDetach() override {
    // The methods are the list's first items, so removing from the last of them upwards keeps the
    // remaining indexes right: with three methods it removes 2, 1 and 0, and the number presets
    // stay.
    for (; !listed_.empty(); listed_.pop_back()) List()->RemoveString(std::ssize(listed_) - 1);
    BoundObserver::AutoDetach();
  }

 private:
  Ref<IStringListControlData> List() const { return Query<IStringListControlData>(this); }

  void AddKerningMethodItems() {
    // Attaching twice without detaching would otherwise list the methods a second time.
    if (!listed_.empty()) return;
    for (const Method& method : MethodsOfLocale()) {
      // Manual kerning is not offered here, as a number in the field stands for it;
      // `CharPairKernObserver` does list it.
      if (method.id == kManualKerningBoss || method.name == "None") continue;
      // The count so far is the index of the next item, which puts the methods above the presets
      // in their own order. It has to be read before the `push_back` below.
      List()->AddString(method.name, std::ssize(listed_));
      listed_.push_back(method);
    }
  }

  PairKern ComputePairKern(const ITextTargetAttributes& target) const {
    const Ref selection = QuerySelection<ITextSelection>();
    if (!selection || selection->GetKind() != ITextSelection::Kind::kText) return {};
    const RangeData range = selection->GetRange();
    // A range has no single pair to measure, so numbers are refused, but 0 stays allowed by
    // default.
    if (!range.IsEmpty()) return {};
    // At the start of the story there is no character before the caret, so not even 0 makes sense.
    if (range.start == 0) return {.zeroAllowed = false};

    // `back()` needs at least one value, which `TargetToWidget` makes sure of before it calls this
    // method.
    const ClassID method = target.GetAttributes(attr::kKerningMethod).back().As<ClassID>();
    const auto em = UtilsBoss::QueryUtils<ITextUtils>()->ComputePairKern(*selection->QueryStory(), range.start, method);
    return {.kern = em ? std::optional(*em * Bound().factor) : std::nullopt, .numbersAllowed = true};
  }

  void SetPresetsEnabled(const PairKern& pair) {
    const Ref list = List();
    // Starts behind the methods, which are left as they are. In a range only the "0" preset is
    // enabled, at a caret inside the text all are, and at the start of the story none.
    for (int i = std::ssize(listed_); i < list->Length(); ++i)
      list->EnableItem(i, list->GetString(i) == kZeroPreset ? pair.zeroAllowed : pair.numbersAllowed);
    // `CharKerningValidation` reads this flag to choose its limits.
    SetData<IBoolData>(this, pair.numbersAllowed, kKerningNumbersAllowedIID);
  }

  bool TargetToWidget(const ITextTargetAttributes& target) override {
    if (target.CountAttributes(attr::kKerning) == 0 || target.CountAttributes(attr::kKerningMethod) == 0)
      return SetWidgetToUnknown();

    const PairKern pair = ComputePairKern(target);
    // Text with differing kernings has no single value and counts as 0, so it is not treated as
    // kerned by a method.
    const bool byMethod = IsNear(target.GetOnly(attr::kKerning).value_or(0), kKernByMethod);
    // Passing no value clears what an earlier caret left behind, so that the field falls back on
    // the method's name.
    SetCalculatedValue(this, byMethod ? pair.kern : std::nullopt);
    if (byMethod) SetData<IClassIDListData>(this, {target.GetOnly(attr::kKerningMethod).value_or(ClassID{})});
    SetPresetsEnabled(pair);
    // Called last, because showing the attribute can put the field in its calculated state, which
    // draws on the data stored above.
    return BoundObserver::TargetToWidget(target);
  }

  bool ApplyAttrToWidget(const Attribute& attribute, bool mixed) override {
    // The marker is no amount of kerning, so it must not be shown as a number. Mixed and numeric
    // values go to the base class.
    if (mixed || !IsNear(attribute.AsNumber(), kKernByMethod))
      return BoundObserver::ApplyAttrToWidget(attribute, mixed);
    lastShown_ = kKernByMethod;
    // Only the state changes here; the text comes from the calculated value that `TargetToWidget`
    // has stored.
    Query<ITextValue>(this)->SetControlState(ITextValue::TextControlState::kCalculated);
    Binding().SetForceRefresh(false);
    return true;
  }

  bool WidgetToTarget(ITextTargetAttributes& target) override {
    // In the calculated state the field may show a kern such as "(-40)", so the method's name is
    // taken from the calculated value instead of the visible text.
    const KvString entry = Query<ITextValue>(this)->IsCalculated()
                               ? Query<IComboBoxCalculatedValue>(this)->GetCalculatedString()
                               : Query<ITextControlData>(this)->GetString();
    // Only the listed methods count; whatever else was entered is handled by the base class.
    const auto method = MethodNamed(entry, listed_);
    if (!method) return BoundObserver::WidgetToTarget(target);
    // The marker is written only once the method has been applied, so a failure can't leave the
    // marker with the old method.
    return target.ApplyAttribute({attr::kKerningMethod, *method}) && ApplyNumber(target, kKernByMethod);
  }

  std::vector<Method> listed_;  ///< The first items of the list, while attached.
};
IMPLEMENTATION(CharKerningObserver);

/// A number kerns one pair, so it needs a caret between two characters. A range takes only 0.
class CharKerningValidation final : public CTextDataValidation {
 public:
  using CTextDataValidation::CTextDataValidation;

  // When numbers are not allowed, both limits become 0, which leaves 0 as the whole range.
  // `GetErrorString` recognises that case by the limits being equal.
  KvReal GetLowerLimit() const override { return AreNumbersAllowed() ? CTextDataValidation::GetLowerLimit() : 0; }
  KvReal GetUpperLimit() const override { return AreNumbersAllowed() ? CTextDataValidation::GetUpperLimit() : 0; }

  KvString GetErrorString() const override {
    if (GetLastError() == Error::kNotANumber) return "InvalidNumberError"_key;
    const bool hasRange = !IsNear(GetLowerLimit(), GetUpperLimit());
    if (hasRange && GetLastError() == Error::kOutOfRange) return GetRangeErrorString();
    // Reached with no range, or with an error other than a number out of range. The message about
    // pairs is given if there is no range or the last entry was refused.
    return hasRange && lastEntryLegal_ ? KvString() : "PairKerningError"_key;
  }

 private:
  bool AreNumbersAllowed() const { return GetData<IBoolData>(this, kKerningNumbersAllowedIID); }

  bool IsValueLegal(KvReal value) override {
    const Ref list = Query<IStringListControlData>(this);
    // A 0 lies within the limits even when numbers are not allowed, so the preset decides: enabled
    // for a range, where 0 passes, and disabled at the start of the story, where it is refused.
    lastEntryLegal_ = CTextDataValidation::IsValueLegal(value) &&
                      (AreNumbersAllowed() || list->IsItemEnabled(list->GetIndex(kZeroPreset)));
    return lastEntryLegal_;
  }

  KvString GetRangeErrorString() const override {
    return "The value must be between ^1 and ^2."_key.With({StringUtils::FormatFixed(GetLowerLimit(), kLimitDecimals),
                                                            StringUtils::FormatFixed(GetUpperLimit(), kLimitDecimals)});
  }

  // Kept from `IsValueLegal` for `GetErrorString`, which is not given the entry.
  bool lastEntryLegal_ = true;
};
PERSISTENT_IMPLEMENTATION(CharKerningValidation);

/// The boss's `IClassIDListData` names the method that the field stands for.
class CharPairKernCBCalcValue final : public StoredCalcValue {
 public:
  using StoredCalcValue::StoredCalcValue;

  void UserChoseItem(const KvString& text) override {
    // Choosing a number preset matches no method and leaves the stored one alone.
    if (const auto method = MethodNamed(text)) SetData<IClassIDListData>(this, {*method});
  }

  KvString GetCalculatedString() override {
    const auto methods = GetData<IClassIDListData>(this);
    return methods.empty() ? KvString() : NameOf(methods.front());
  }

  bool IsLegalCalculatedString(const KvString& text) const override { return text.IsEmpty() || MethodNamed(text); }
};
IMPLEMENTATION(CharPairKernCBCalcValue);

/// The drop-down of kerning methods, the manual one included.
class CharPairKernObserver final : public BoundObserver<TextTargetObserver, kMethodBinding> {
 public:
  using BoundObserver::BoundObserver;

 private:
  void FillMethodMenu() {
    // Filled once, on the first reading, so a later change of locale does not alter the menu.
    if (!listed_.empty()) return;
    listed_ = MethodsOfLocale();
    const Ref list = Query<IStringListControlData>(this);
    list->Clear();
    for (const Method& method : listed_) list->AddString(method.name);
  }

  bool TargetToWidget(const ITextTargetAttributes& target) override {
    const Ref menu = Query<IDropDownListController>(this);
    if (!menu) return false;
    // Must come before the selection, which takes its index from `listed_`.
    FillMethodMenu();
    const auto method = target.GetOnly(attr::kKerningMethod);
    if (!method) return SetWidgetToUnknown();
    menu->Select(std::ranges::find(listed_, *method, &Method::id) - listed_.begin());
    Binding().SetForceRefresh(false);
    return true;
  }

  bool WidgetToTarget(ITextTargetAttributes& target) override {
    // When the method is cleared the kerning goes too; a marker left behind would refer to a
    // method that is no longer set.
    if (WriteUnknown(target)) return target.RemoveAttribute(attr::kKerning);
    const Ref menu = Query<IDropDownListController>(this);
    const int index = menu ? menu->GetSelected() : IDropDownListController::kNoSelection;
    // Also covers no selection, and a menu that has not been filled yet.
    if (index < 0 || index >= std::ssize(listed_)) return false;

    const ClassID method = listed_[index].id;
    return target.ApplyAttribute({attr::kKerningMethod, method}) &&
           target.ApplyAttribute({attr::kKerning, method == kManualKerningBoss ? 0 : kKernByMethod});
  }

  // In the order of the menu's items, so an index into one is an index into the other.
  std::vector<Method> listed_;
};
IMPLEMENTATION(CharPairKernObserver);

}  // namespace
