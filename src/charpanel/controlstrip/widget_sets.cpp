/*
 * Supplies the control strip with items for the character widget sets, each with a position, a
 * category and a width. The two registrars list what there is under a set ID, while the two suites
 * decide whether the sets belong in the strip at the moment and apply the user's arrangement. All
 * four build their lists with the same functions, so a set added to `AppendAttributeSets` reaches
 * each of them, but one added to `AppendAllSets` does not reach `ControlStripCharPanelRegister`.
 */
#include "charpanel/ids.h"
#include "folvane/object/locale.h"
#include "folvane/object/session.h"
#include "folvane/textpanel/control_strip.h"
#include "plugin/factory.h"
#include "plugin/ids.h"

namespace {

using Items = std::vector<ControlStripItem>;

constexpr KvIID kCharPanelSetID{0x6902};
constexpr KvIID kCharDefaultSetID{0x6903};

constexpr KvReal kTextModePosition = 500;
constexpr KvReal kFontsPosition = 1000;
constexpr KvReal kAttributesPosition = 1500;
// Below `kKerningPosition`, so in a CJK locale scaling comes before kerning; elsewhere
// `kScalingPosition` puts it after.
constexpr KvReal kCJKScalingPosition = 2000;
constexpr KvReal kKerningPosition = 3000;
constexpr KvReal kScalingPosition = 4000;
constexpr KvReal kMojikumiPosition = 5000;
// Above the unshifted character positions, which end at 5000, and below the shifted ones, which
// start at 21000.
constexpr KvReal kSeparatorPosition = 19999;

/// Moves the character sets behind the separator.
constexpr KvReal kBehindSeparator = 20000;

// Text mode items name the control strip plug-in as the owner of their resource, whereas
// `CharacterItem` names the character panel's.
ControlStripItem TextModeItem(RsrcID set, KvReal position, const KvString& name) {
  constexpr KvReal kWidth = 60;
  return {set, kControlStripPluginID, position, name, name, "Hidden Control Strip Category"_key, kWidth};
}

ControlStripItem CharacterItem(RsrcID set, KvReal position, const KvString& name) {
  constexpr KvReal kWidth = 20;
  return {set, kCharPanelPluginID, position, name, name, "Character Control Strip Category"_key, kWidth};
}

// `shift` is added to every position here, so the sets move as a block and keep their order. The
// locale is asked on each call.
void AppendAttributeSets(Items& items, KvReal shift = 0) {
  const bool cjk = WLocaleSetting::GetLocale().IsCJK();
  const auto append = [&](RsrcID set, KvReal position, const KvString& name) {
    items.push_back(CharacterItem(set, position + shift, name));
  };
  // The mojikumi set exists only for CJK locales. It is appended first, but its position of 5000
  // is the highest of the four.
  if (cjk) append(kMojikumiSetView, kMojikumiPosition, "kCharacterMojikumiControlStripName"_key);
  append(kAttributesSetView, kAttributesPosition, "kCharacterAttributesControlStripName"_key);
  append(kKerningSetView, kKerningPosition, "kCharacterKerningControlStripName"_key);
  append(kScalingSetView, cjk ? kCJKScalingPosition : kScalingPosition, "kCharacterScalingControlStripName"_key);
}

// Only the character sets take the shift; text mode and the separator keep their places. With a
// shift of 20000 the fonts go from 1000 to 21000, past the separator at 19999, while text mode
// stays at 500.
void AppendAllSets(Items& items, KvReal shift = 0) {
  items.push_back(TextModeItem(kTextModeSetView, kTextModePosition, "kTextModeControlStripName"_key));
  items.push_back(
      TextModeItem(kTextModeSeparatorSetView, kSeparatorPosition, "kTextModeSeparatorControlStripName"_key));
  items.push_back(CharacterItem(kFontsSetView, kFontsPosition + shift, "kCharacterFontsControlStripName"_key));
  AppendAttributeSets(items, shift);
}

void AppendAsArranged(Items& items) {
  const Ref prefs = QuerySessionPreferences<IControlStripPrefs>();
  // Without preferences the character sets come first, that is, unshifted.
  const bool characterFirst = !prefs || prefs->GetArrangement() == IControlStripPrefs::kCharacterFirst;
  AppendAllSets(items, characterFirst ? 0 : kBehindSeparator);
}

class ControlStripCharPanelRegister final : public CKvUnknown<IControlStripRegister> {
 public:
  using CKvUnknown::CKvUnknown;

  void RegisterWidgetSets(std::vector<KvIID>& setIDs, Items& items) const override {
    setIDs.push_back(kCharPanelSetID);
    // The fonts, text mode and separator sets are left out here; `ControlStripCharDefaultRegister`
    // lists them.
    AppendAttributeSets(items);
  }
};
IMPLEMENTATION(ControlStripCharPanelRegister);

class ControlStripCharDefaultRegister final : public CKvUnknown<IControlStripRegister> {
 public:
  using CKvUnknown::CKvUnknown;

  void RegisterWidgetSets(std::vector<KvIID>& setIDs, Items& items) const override {
    setIDs.push_back(kCharDefaultSetID);
    AppendAllSets(items);
  }
};
IMPLEMENTATION(ControlStripCharDefaultRegister);

/// For a selection.
class ControlStripCharPanelSuite final : public CKvUnknown<IControlStripWidgetSuite> {
 public:
  using CKvUnknown::CKvUnknown;

  void AppendWidgetSets(Items& items) const override {
    const Ref strip = UtilsBoss::QueryUtils<IControlStripUtils>();
    // Appends nothing when the strip shows defaults or when its utilities can't be had.
    if (strip && strip->GetContext() != IControlStripUtils::Context::kDefaults) AppendAsArranged(items);
  }
};
IMPLEMENTATION(ControlStripCharPanelSuite);

/// For the text tool, whatever is selected.
class ControlStripCharDefaultSuite final : public CKvUnknown<IControlStripWidgetSuite> {
 public:
  using CKvUnknown::CKvUnknown;

  void AppendWidgetSets(Items& items) const override {
    const Ref tools = UtilsBoss::QueryUtils<IToolUtils>();
    // The active tool alone decides, so the selection is not consulted.
    if (tools && tools->GetActiveToolType() == IToolUtils::ToolType::kText) AppendAsArranged(items);
  }
};
IMPLEMENTATION(ControlStripCharDefaultSuite);

}  // namespace
