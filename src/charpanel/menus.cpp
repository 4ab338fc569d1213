#include <span>

#include "cjk_values.h"
#include "folvane/text/selection.h"
#include "plugin/factory.h"
#include "plugin/observers.h"

namespace {

constexpr int kNoItem = IDropDownListController::kNoSelection;

/// How the items of a drop-down stand for the values of an attribute.
struct Menu {
  enum class WhenMixed { kShowLast, kShowFirst, kShowNothing };

  TextAttrBindingRecord binding;
  std::span<const KvReal> values;  ///< By item. Without any, an item's index is its value.
  WhenMixed whenMixed = WhenMixed::kShowLast;
  std::optional<int> otherValues;  ///< The item shown for a value that has none; by default the menu stays as it is.
  std::optional<KvReal> beyondValues;  ///< What an item past `values` writes; by default it writes nothing.
  bool appliesUnchanged = false;
  bool clearingIsChange = true;  ///< Whether reading text without the attribute answers that the menu changed.
};

class MenuObserver : public TextTargetObserver {
 public:
  MenuObserver(IKvUnknown* boss, const Menu& menu) : TextTargetObserver(boss, menu.binding), menu_(menu) {}

 private:
  int CountItems() const {
    const Ref list = Query<IStringListControlData>(this);
    const int items = list ? list->Length() : 0;
    return menu_.values.empty() ? items : std::min<int>(items, menu_.values.size());
  }

  KvReal ValueOf(int index) const { return menu_.values.empty() ? index : menu_.values[index]; }

  /// What choosing the item writes.
  std::optional<KvReal> WrittenBy(int index) const {
    if (index < 0) return std::nullopt;
    return index < CountItems() ? std::optional(ValueOf(index)) : menu_.beyondValues;
  }

  /// The last of the items that have this value.
  std::optional<int> IndexOf(KvReal value) const {
    for (int index = CountItems() - 1; index >= 0; --index) {
      if (IsNear(ValueOf(index), value)) return index;
    }
    return std::nullopt;
  }

  int GetWidgetData() const {
    const Ref controller = Query<IDropDownListController>(this);
    return controller ? controller->GetSelected() : kNoItem;
  }

  bool SelectWidgetData(int index) {
    const Ref controller = Query<IDropDownListController>(this);
    if (!controller || controller->GetSelected() == index) return false;
    controller->Select(index);
    Binding().SetForceRefresh(false);
    return true;
  }

  bool TargetToWidget(const ITextTargetAttributes& target) override {
    const auto values = target.GetAttributes(Bound().attribute);
    const bool mixed = values.size() > 1;
    inForce_ = kNoItem;
    if (values.empty() && !menu_.clearingIsChange) {
      if (const Ref controller = Query<IDropDownListController>(this)) controller->Deselect();
      return false;
    }
    if (values.empty() || (mixed && menu_.whenMixed == Menu::WhenMixed::kShowNothing)) return SetWidgetToUnknown();

    const Attribute& shown = menu_.whenMixed == Menu::WhenMixed::kShowLast ? values.back() : values.front();
    const auto index = IndexOf(shown.AsNumber());
    if (!index) return menu_.otherValues && SelectWidgetData(*menu_.otherValues);
    if (!mixed) inForce_ = *index;
    return SelectWidgetData(*index);
  }

  bool WidgetToTarget(ITextTargetAttributes& target) override {
    if (WriteUnknown(target)) return true;
    const int index = GetWidgetData();
    const auto value = WrittenBy(index);
    if (!value || (index == inForce_ && !menu_.appliesUnchanged)) return false;
    return ApplyNumber(target, *value);
  }

  const Menu& menu_;
  int inForce_ = kNoItem;  ///< The item whose value all of the target has.
};

template <const Menu& menu, class Base = MenuObserver>
struct MenuOf final : Base {
  explicit MenuOf(IKvUnknown* boss) : Base(boss, menu) {}
};

constexpr Menu kCase{.binding = {.attribute = attr::kCapitalMode}, .otherValues = kNoItem};
constexpr Menu kPosition{.binding = {.attribute = attr::kPosition}, .otherValues = kNoItem};
constexpr Menu kFigureStyle{.binding = {.attribute = attr::kFigureStyle}, .otherValues = kNoItem};
constexpr Menu kPositionalForm{.binding = {.attribute = attr::kPositionalForm}, .otherValues = kNoItem};

using CharCaseObserver = MenuOf<kCase>;
using CharPositionObserver = MenuOf<kPosition>;
using OTFigureStyleObserver = MenuOf<kFigureStyle>;
using OTPositionFormObserver = MenuOf<kPositionalForm>;
IMPLEMENTATION(CharCaseObserver);
IMPLEMENTATION(CharPositionObserver);
IMPLEMENTATION(OTFigureStyleObserver);
IMPLEMENTATION(OTPositionFormObserver);

constexpr KvReal kGlyphForms[] = {0, 1, 2, 3, 4, 8, 11, 12, 5, 6, 7, 9, 10};
constexpr Menu kGlyphForm{.binding = {.attribute = attr::kGlyphForm},
                          .values = kGlyphForms,
                          .whenMixed = Menu::WhenMixed::kShowFirst,
                          .otherValues = 0,
                          .clearingIsChange = false};
using AlternateGlyphObserver = MenuOf<kGlyphForm>;
IMPLEMENTATION(AlternateGlyphObserver);

constexpr KvReal kAlignments[] = {alignment::kRomanBaseline, alignment::kEmTop,  alignment::kEmCenter,
                                  alignment::kEmBottom,      alignment::kICFTop, alignment::kICFBottom};
constexpr Menu kAlignment{.binding = {.attribute = attr::kCharacterAlignment, .strand = Strand::kParagraph},
                          .values = kAlignments,
                          .whenMixed = Menu::WhenMixed::kShowNothing,
                          .otherValues = 0};
using CharacterAlignObserver = MenuOf<kAlignment>;
IMPLEMENTATION(CharacterAlignObserver);

/// The second item is a separator.
constexpr KvReal kSpacings[] = {kAutoAki,    aki::kNone, aki::kNone,          aki::kEighth, aki::kQuarter,
                                aki::kThird, aki::kHalf, aki::kThreeQuarters, aki::kFull};

constexpr Menu SpacingMenu(ClassID attribute) {
  return {.binding = {.attribute = attribute},
          .values = kSpacings,
          .whenMixed = Menu::WhenMixed::kShowNothing,
          .beyondValues = aki::kNone,
          .appliesUnchanged = true};
}
constexpr Menu kSpacingBefore = SpacingMenu(attr::kAkiBefore);
constexpr Menu kSpacingAfter = SpacingMenu(attr::kAkiAfter);

using CharMojikumiSpacingObserver = LogsUse<MenuObserver>;
using CharMojikumiBeforeSpacingObserver = MenuOf<kSpacingBefore, CharMojikumiSpacingObserver>;
using CharMojikumiAfterSpacingObserver = MenuOf<kSpacingAfter, CharMojikumiSpacingObserver>;
IMPLEMENTATION(CharMojikumiBeforeSpacingObserver);
IMPLEMENTATION(CharMojikumiAfterSpacingObserver);

/// Keeps the widget's `IIntData` and the attribute alike. The menu's items read and flip the bits there, and then ask
/// the server for a write.
///
/// Over text whose sets differ the data holds the sets that all of it has, and a write turns a set on or off in each
/// stretch while the stretch keeps its other sets.
class OTStylisticSetMenuObserver final
    : public BoundObserver<TextTargetObserver, TextAttrBindingRecord{.attribute = attr::kStylisticSets}> {
 public:
  using BoundObserver::BoundObserver;

 private:
  bool TargetToWidget(const ITextTargetAttributes& target) override {
    const auto values = target.GetAttributes(attr::kStylisticSets);
    if (values.empty()) return SetWidgetToUnknown();
    shared_ = ~std::int32_t{0};
    for (const Attribute& value : values) shared_ &= value.Get(attr::kStylisticSets);
    SetData<IIntData>(this, shared_);
    return true;
  }

  bool WidgetToTarget(ITextTargetAttributes& target) override {
    if (target.CountAttributes(attr::kStylisticSets) <= 1) return BoundObserver::WidgetToTarget(target);
    const std::int32_t sets = GetData<IIntData>(this);
    return ApplyToEachRun(sets & ~shared_, shared_ & ~sets);
  }

  bool SetAttribute(Attribute& attribute) const override { return attribute.SetNumber(GetData<IIntData>(this)); }

  bool SetWidgetToUnknown() override {
    shared_ = 0;
    SetData<IIntData>(this, 0);
    return true;
  }

  bool SetAttributeToUnknown(ITextTargetAttributes& target) override {
    if (GetData<IIntData>(this) != 0) return false;
    return target.CountAttributes(attr::kStylisticSets) == 0 || target.RemoveAttribute(attr::kStylisticSets);
  }

  /// Only a selection has stretches that differ.
  static bool ApplyToEachRun(std::int32_t added, std::int32_t removed) {
    const Ref selection = QuerySelection<ITextSelection>();
    const Ref story = selection ? selection->QueryStory() : nullptr;
    if (!story || (added == 0 && removed == 0)) return false;
    std::vector<AttributeEdit> edits;
    for (const AttributeRun& run : story->GetRuns(selection->GetRange()))
      edits.push_back({run.range, {{attr::kStylisticSets, (run[attr::kStylisticSets] | added) & ~removed}}});
    const CmdUtils::SequenceContext sequence("Change Text Attributes"_key);
    return CmdUtils::ProcessCommand(story->ApplyCmd(std::move(edits)));
  }

  std::int32_t shared_ = 0;  ///< The sets that all of the target has.
};
IMPLEMENTATION(OTStylisticSetMenuObserver);

}  // namespace
