/*
 * Runs the panel's menu: works out the state and, where it varies, the name of the items, and
 * carries out the chosen one. Both paths sort an action in the same order, first as a stylistic
 * set, then as a kenten or alignment kind, then as a detail level, and otherwise as a dialog to
 * open. Stylistic sets live as bits in the data of a widget, and toggling one changes that data
 * before the text target server is asked to write it. Kenten and alignment go through the suite of
 * the active selection instead.
 */
#include "charpanel/actions.h"
#include "charpanel/ids.h"
#include "cjk_values.h"
#include "folvane/fonts/font_mgr.h"
#include "folvane/textpanel/dialogs.h"
#include "folvane/textpanel/text_target.h"
#include "folvane/widgets/panels.h"
#include "plugin/factory.h"
#include "stylistic_sets.h"
#include "text_suite.h"

namespace {

using qynui::TriState;

constexpr int kFirstStylisticSet = 1;
/// The highest bit that the sets' data holds below its sign.
constexpr int kLastStylisticSetBit = 30;
constexpr int kFirstTwoDigitSet = 10;
constexpr const char* kStylisticSetPrefix = ".";

Ref<IControlView> FindCharPanel() {
  const Ref panels = QuerySession<IPanelMgr>();
  return panels ? panels->FindPanel(kCharPanelWidgetID) : nullptr;
}

// Levels count down from full detail: index 0 gives `kFullDetail`, index 1 one level less. The
// result is empty for an action outside the range, which callers use to tell detail actions from
// others.
std::optional<int> DetailLevelOf(ActionID action) {
  const auto index = kDetailLevelActions.IndexOf(action);
  return index ? std::optional(IPanelDetailController::kFullDetail - *index) : std::nullopt;
}

std::optional<int> StylisticSetOf(ActionID action) {
  const auto index = kStylisticSetActions.IndexOf(action);
  return index ? std::optional(kFirstStylisticSet + *index) : std::nullopt;
}

/// The kenten or the character alignment that an action applies.
std::optional<Attribute> KindOf(ActionID action) {
  if (const auto kind = kKentenKindActions.IndexOf(action)) return Attribute(attr::kKentenKind, *kind);
  if (const auto kind = kCharacterAlignmentActions.IndexOf(action)) return Attribute(attr::kCharacterAlignment, *kind);
  return std::nullopt;
}

TriState CheckMarkFor(FeatureState state) {
  return state == FeatureState::kOn ? TriState::kOn : state == FeatureState::kMixed ? TriState::kMixed : TriState::kOff;
}

TriState CheckMarkFor(bool on) { return on ? TriState::kOn : TriState::kOff; }

/// The first font of the target that the widget works on.
FontPtr FontAt(AnyInterface widget) {
  const Ref server = QuerySelfOrParentFor<CTextTargetServer>(widget);
  if (!server) return nullptr;
  const auto target = server->CreateTarget();
  const auto family = target->GetFirst(attr::kFontFamily);
  const auto style = target->GetFirst(attr::kFontStyle);
  // Without a family or a style there is no font, and a set's name then falls back to the
  // bracketed number.
  return family && style ? QuerySession<IFontMgr>()->QueryFace(*family, *style) : nullptr;
}

/// The font's own name for the set, else its number; in brackets when the font lacks it.
KvString GetStylisticSetName(AnyInterface widget, int set) {
  const std::string number = std::to_string(set);
  // Feature tags have two digits: set 7 becomes "ss07" and set 12 becomes "ss12".
  const std::string tag = (set < kFirstTwoDigitSet ? "ss0" : "ss") + number;
  const FontPtr font = FontAt(widget);
  const bool hasSet = font && font->HasOpenTypeFeature(tag);
  if (const KvString own = hasSet ? font->GetFeatureUIName(tag) : KvString(); !own.IsEmpty())
    return kStylisticSetPrefix + own;

  const KvString numbered = "Stylistic Set ^1"_key.With({number});
  return kStylisticSetPrefix + (hasSet ? numbered : "[" + numbered + "]");
}

/// On where all of the text has the set, mixed where only some of it has.
TriState StylisticSetMark(const Ref<IIntData>& sets, int set) {
  // Set n is bit n, not bit n - 1, so bit 0 belongs to no set: set 3 tests the value 8.
  const std::int32_t bit = 1 << set;
  // The widget's data settles this case alone. The target's separate values are searched just when
  // the bit is clear, to tell mixed from off.
  if ((sets->Get() & bit) != 0) return TriState::kOn;
  const Ref server = QuerySelfOrParentFor<CTextTargetServer>(sets);
  const auto target = server ? server->CreateTarget() : nullptr;
  const bool partly =
      target && std::ranges::any_of(target->GetAttributes(attr::kStylisticSets), [&](const Attribute& value) {
        return (value.Get(attr::kStylisticSets) & bit) != 0;
      });
  return partly ? TriState::kMixed : TriState::kOff;
}

class CharPanelMenuComponent final : public CActionComponent {
 public:
  using CActionComponent::CActionComponent;

  // Panel and suite are fetched once for the whole batch. Without a panel controller, the detail
  // items keep the state they came in with.
  void UpdateActionStates(std::span<ActionState> states, IKvUnknown* widget) override {
    const Ref detail = Query<IPanelDetailController>(FindCharPanel());
    const Ref suite = QueryTextAttrSuite();
    for (ActionState& state : states) {
      if (const auto set = StylisticSetOf(state.action)) {
        UpdateStylisticSet(state, widget, *set);
      } else if (const auto kind = KindOf(state.action)) {
        state.enabled = static_cast<bool>(suite);
        if (suite) state.checked = CheckMarkFor(suite->GetState(*kind));
      } else if (state.action == kToggleOptionsAction || DetailLevelOf(state.action)) {
        if (detail) UpdateDetailLevel(state, *detail);
      } else {
        state.enabled = CanOpen(state.action, suite);
      }
    }
  }

  void DoAction(ActionID action, IKvUnknown* widget) override {
    if (const auto set = StylisticSetOf(action)) {
      ToggleStylisticSet(widget, *set);
      return;
    }
    if (const auto kind = KindOf(action)) return ApplyKind(*kind);
    if (action == kToggleOptionsAction || DetailLevelOf(action)) return SetPanelDetailLevel(action);
    Open(action);
  }

 private:
  static void UpdateStylisticSet(ActionState& state, IKvUnknown* widget, int set) {
    const Ref sets = RelatedWidget<IIntData>(widget, kStylisticSetsWidgetID);
    state.enabled = static_cast<bool>(sets);
    state.checked = sets ? StylisticSetMark(sets, set) : TriState::kOff;
    state.name = GetStylisticSetName(widget, set);
    // The name depends on the font of the target, so it is renewed with every update and given to
    // the action manager as well as to this state.
    QuerySession<IActionManager>()->SetActionName(state.action, state.name);
  }

  static void UpdateDetailLevel(ActionState& state, const IPanelDetailController& detail) {
    state.enabled = true;
    // The toggle item has no level, so its empty optional never equals the current level and the
    // item stays unchecked.
    state.checked = CheckMarkFor(DetailLevelOf(state.action) == detail.GetDetailLevel());
    if (state.action == kToggleOptionsAction) state.name = detail.GetOptionsItemName();
  }

  static void SetPanelDetailLevel(ActionID action) {
    const Ref detail = Query<IPanelDetailController>(FindCharPanel());
    if (!detail) return;
    const auto level = DetailLevelOf(action);
    if (!level) return detail->ToggleOptions();
    if (*level != detail->GetDetailLevel()) detail->SetDetailLevel(*level);
  }

  static void ApplyKind(const Attribute& kind) {
    const Ref suite = QueryTextAttrSuite();
    if (!suite) return;
    // The custom kind is not applied directly: the dialog opens on its custom page with the kind
    // passed along.
    if (kind == Attribute(attr::kKentenKind, kenten::kCustom)) {
      OpenDialog(kKentenDialog, {.page = kCustomKentenPageWidgetID, .attributes = {kind}});
      return;
    }
    // Has to live until the attributes are applied, so it needs a name; a temporary would end the
    // sequence at once.
    const CmdUtils::SequenceContext sequence("Change Text Attributes"_key);
    suite->ApplyAttributes({kind});
  }

  static bool CanOpen(ActionID action, const Ref<ITextAttributeSuite>& suite) {
    switch (action) {
      case kTatechuyokoSettingsAction: return CanOpenDialog(kTatechuyokoDialog);
      case kWarichuSettingsAction: return CanOpenDialog(kWarichuDialog);
      case kEditRubyAction: return suite && suite->HasRuby();
      case kKentenSettingsAction: return suite && CanOpenDialog(kKentenDialog);
      case kUnderlineOptionsAction:
      case kStrikeThroughOptionsAction: return static_cast<bool>(suite);
      default: return false;
    }
  }

  static void Open(ActionID action) {
    switch (action) {
      case kTatechuyokoSettingsAction: OpenTatechuyokoDialog(); break;
      case kWarichuSettingsAction: OpenDialog(kWarichuDialog, {.attributes = {{attr::kWarichu, true}}}); break;
      case kEditRubyAction: OpenDialog(kRubyDialog, {.attributes = {{attr::kRuby, true}}}); break;
      case kKentenSettingsAction: OpenDialog(kKentenDialog, {.page = kKentenKindPageWidgetID}); break;
      case kUnderlineOptionsAction: OpenDialog(kUnderlineDialog); break;
      case kStrikeThroughOptionsAction: OpenDialog(kStrikeThroughDialog); break;
      default: break;
    }
  }

  static void OpenTatechuyokoDialog() {
    // Text with ruby is refused with an alert. Without a suite there is nothing to check, and the
    // call to open the dialog goes ahead.
    const Ref suite = QueryTextAttrSuite();
    if (suite && suite->HasRuby()) return CAlert::ErrorAlert("Str_TateRubyConflict"_key);
    OpenDialog(kTatechuyokoDialog);
  }
};
IMPLEMENTATION(CharPanelMenuComponent);

}  // namespace

ToggleResult ToggleStylisticSet(AnyInterface widget, int set) {
  // The limits keep the shift below off the sign bit of the 32-bit value and off bit 0.
  if (set < kFirstStylisticSet || set > kLastStylisticSetBit) return ToggleResult::kNothingDone;
  const Ref sets = RelatedWidget<IIntData>(widget, kStylisticSetsWidgetID);
  if (!sets) return ToggleResult::kNothingDone;
  // Exclusive or flips one bit and leaves the other sets alone: the value 2 (set 1) becomes 10
  // when set 3 is toggled, and a second toggle brings back 2. A set marked as mixed has its bit
  // clear, so toggling turns it on.
  sets->Set(sets->Get() ^ (std::int32_t{1} << set));
  Broadcast(QueryParentFor<CTextTargetServer>(sets), kWriteRequestMsg, kTargetServerIID);
  return ToggleResult::kDone;
}
