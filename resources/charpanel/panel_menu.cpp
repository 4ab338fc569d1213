#include "charpanel/actions.h"
#include "charpanel/layout.h"
#include "charpanel/views.h"
#include "folvane/textpanel/dialogs.h"
#include "folvane/widgets/panels.h"
#include "plugin/implementation_ids.h"

namespace charpanel {
namespace {

using Items = std::vector<MenuResource>;

constexpr ClassID kMenuBoss = NamedID("CharPanelMenuBoss");
constexpr ClassID kShortcutsBoss = NamedID("CharPanelShortcutsBoss");
constexpr OnlyIn kCJK = OnlyIn::kCJK;

const BossTable kBosses{
    {.id = kMenuBoss, .with = {{IActionComponent::kIID, kCharPanelMenuComponentImpl}}},
    {.id = kShortcutsBoss, .with = {{IActionComponent::kIID, kCharPanelShortcutsImpl}}},
};

/// Without names, the component gives them.
ActionTable MenuActions(ActionRange range, OnlyIn locale, const std::vector<KvString>& names = {}) {
  std::vector<ActionResource> actions;
  actions.reserve(range.count);
  for (int i = 0; i < range.count; ++i)
    actions.push_back({range[i], kMenuBoss, names.empty() ? KvString() : names.at(i), {}, locale});
  return ActionTable(actions);
}

const ActionTable kDetailLevels =
    MenuActions(kDetailLevelActions, OnlyIn::kAnyLocale, {"All Options"_key, "More Options"_key, "Basic Options"_key});
const ActionTable kStylisticSets = MenuActions(kStylisticSetActions, OnlyIn::kAnyLocale);
const ActionTable kKentenKinds =
    MenuActions(kKentenKindActions, kCJK,
                {"No Kenten"_key, "Sesame Dot"_key, "White Sesame Dot"_key, "Fisheye"_key, "Black Circle"_key,
                 "Small Black Circle"_key, "Bullseye"_key, "Black Triangle"_key, "White Triangle"_key,
                 "White Circle"_key, "Small White Circle"_key, "Custom..."_key});
const ActionTable kAlignments = MenuActions(kCharacterAlignmentActions, kCJK,
                                            {"Roman Baseline"_key, "Em Box Center"_key, "Em Box Bottom"_key,
                                             "Em Box Top"_key, "ICF Bottom"_key, "ICF Top"_key});

const ActionTable kActions{
    {kToggleOptionsAction, kMenuBoss},
    {kUnderlineOptionsAction, kMenuBoss, "Underline Options..."_key},
    {kStrikeThroughOptionsAction, kMenuBoss, "Strikethrough Options..."_key},
    {kTatechuyokoSettingsAction, kMenuBoss, "Tatechuyoko Settings..."_key, {}, kCJK},
    {kEditRubyAction, kMenuBoss, "Edit Ruby..."_key, {}, kCJK},
    {kKentenSettingsAction, kMenuBoss, "Kenten Settings..."_key, "Ctrl+Alt+K", kCJK},
    {kWarichuSettingsAction, kMenuBoss, "Warichu Settings..."_key, "Ctrl+Alt+W", kCJK},

    {kResetKerningAndTrackingAction, kShortcutsBoss, "Reset Kerning and Tracking"_key, "Ctrl+Alt+Q"},
    {kTatechuyokoDialogAction, kShortcutsBoss, "Tatechuyoko Settings..."_key, "Ctrl+Alt+H", kCJK},
    {kRubyDialogAction, kShortcutsBoss, "Ruby..."_key, "Ctrl+Alt+R", kCJK},
    {kGridDialogAction, kShortcutsBoss, "Grid and Alignment..."_key, "Ctrl+Alt+G", kCJK},
    {kBasicMojikumiAction, kShortcutsBoss, "Basic Settings..."_key, "Ctrl+Alt+M", kCJK},
    {kDetailedMojikumiAction, kShortcutsBoss, "Detailed Settings..."_key, "Ctrl+Alt+Shift+M", kCJK},
    {kNoAkiBeforeAction, kShortcutsBoss, "No Space"_key, "Ctrl+Alt+0", kCJK},
    {kAkiBeforeActions[0], kShortcutsBoss, "Auto"_key, "Ctrl+Alt+9", kCJK},
    {kAkiBeforeActions[1], kShortcutsBoss, "1/8 em"_key, "Ctrl+Alt+1", kCJK},
    {kAkiBeforeActions[2], kShortcutsBoss, "1/4 em"_key, "Ctrl+Alt+2", kCJK},
    {kAkiBeforeActions[3], kShortcutsBoss, "1/3 em"_key, "Ctrl+Alt+3", kCJK},
    {kAkiBeforeActions[4], kShortcutsBoss, "1/2 em"_key, "Ctrl+Alt+4", kCJK},
    {kAkiBeforeActions[5], kShortcutsBoss, "3/4 em"_key, "Ctrl+Alt+5", kCJK},
    {kAkiBeforeActions[6], kShortcutsBoss, "1 em"_key, "Ctrl+Alt+6", kCJK},
    {kNoAkiAfterAction, kShortcutsBoss, "No Space"_key, "Ctrl+Alt+Shift+0", kCJK},
    {kAkiAfterActions[0], kShortcutsBoss, "Auto"_key, "Ctrl+Alt+Shift+9", kCJK},
    {kAkiAfterActions[1], kShortcutsBoss, "1/8 em"_key, "Ctrl+Alt+Shift+1", kCJK},
    {kAkiAfterActions[2], kShortcutsBoss, "1/4 em"_key, "Ctrl+Alt+Shift+2", kCJK},
    {kAkiAfterActions[3], kShortcutsBoss, "1/3 em"_key, "Ctrl+Alt+Shift+3", kCJK},
    {kAkiAfterActions[4], kShortcutsBoss, "1/2 em"_key, "Ctrl+Alt+Shift+4", kCJK},
    {kAkiAfterActions[5], kShortcutsBoss, "3/4 em"_key, "Ctrl+Alt+Shift+5", kCJK},
    {kAkiAfterActions[6], kShortcutsBoss, "1 em"_key, "Ctrl+Alt+Shift+6", kCJK},

    {ActionFor(kCharacterDialog), kOpenDialogActionsBoss, "Character Formats..."_key},
    {ActionFor(kCharacterStyleDialog), kOpenDialogActionsBoss, "Character Style..."_key},
    {ActionFor(kFindFormatDialog), kOpenDialogActionsBoss, "Find Format..."_key},
    {ActionFor(kTouchPanelView), kTogglePanelActionsBoss, "Touch Panel"_key},
    {ActionFor(kPropertiesPanelView), kTogglePanelActionsBoss, "Properties"_key},
};

MenuResource Action(ActionID action) { return {.action = action}; }

MenuResource Separator(OnlyIn locale = OnlyIn::kAnyLocale) { return {.text = "-", .locale = locale}; }

MenuResource Submenu(KvString text, Items items, OnlyIn locale = OnlyIn::kAnyLocale) {
  return {.text = std::move(text), .locale = locale, .items = std::move(items)};
}

Items Each(ActionRange range, const Items& then = {}) {
  Items items;
  for (int i = 0; i < range.count; ++i) items.push_back(Action(range[i]));
  items.insert(items.end(), then.begin(), then.end());
  return items;
}

Items OpenTypeItems() {
  return {
      ItemFor("discretionary-ligatures"),
      ItemFor("fractions"),
      ItemFor("ordinals"),
      ItemFor("swash"),
      ItemFor("titling"),
      ItemFor("contextual-alternates"),
      ItemFor("slashed-zero"),
      ItemFor("historical"),
      Separator(),
      ItemFor("stylistic-alternates"),
      ItemFor("stylistic-alternate"),
      ItemFor("overlap-swash"),
      ItemFor("justification-alternates"),
      ItemFor("stretch-alternates"),
      Separator(),
      Submenu("Stylistic Sets"_key, StylisticSetItems()),
      ItemFor("figure-style"),
      ItemFor("positional-form"),
      Separator(kCJK),
      ItemFor("proportional-metrics"),
      ItemFor("hv-kana"),
      ItemFor("roman-italics"),
  };
}

Items MojikumiItems() {
  return {
      Submenu("Aki Before"_key, Each(kAkiBeforeActions, {Action(kNoAkiBeforeAction)})),
      Submenu("Aki After"_key, Each(kAkiAfterActions, {Action(kNoAkiAfterAction)})),
      ItemFor("grid-tracking"),
      ItemFor("scale-affects-line-height"),
      Separator(),
      Action(kBasicMojikumiAction),
      Action(kDetailedMojikumiAction),
  };
}

}  // namespace

std::vector<MenuResource> CharPanelMenu() {
  return {
      Action(kToggleOptionsAction),
      Submenu("View"_key, Each(kDetailLevelActions, {Separator(), Action(ActionFor(kPropertiesPanelView)),
                                                     Action(ActionFor(kTouchPanelView))})),
      Separator(),
      Submenu("OpenType"_key, OpenTypeItems()),
      ItemFor("ligatures"),
      ItemFor("no-break"),
      Action(kResetKerningAndTrackingAction),
      Separator(),
      Action(kUnderlineOptionsAction),
      Action(kStrikeThroughOptionsAction),
      Separator(kCJK),
      ItemFor("tatechuyoko"),
      Action(kTatechuyokoSettingsAction),
      ItemFor("warichu"),
      Action(kWarichuSettingsAction),
      Submenu("Ruby"_key, {ItemFor("no-ruby"), Action(kRubyDialogAction), Action(kEditRubyAction)}, kCJK),
      Submenu("Kenten"_key, Each(kKentenKindActions, {Separator(), Action(kKentenSettingsAction)}), kCJK),
      Submenu("Character Alignment"_key, Each(kCharacterAlignmentActions, {Separator(), Action(kGridDialogAction)}),
              kCJK),
      Submenu("Mojikumi"_key, MojikumiItems(), kCJK),
      ItemFor("glyph-form"),
      Separator(),
      Action(ActionFor(kCharacterDialog)),
      Action(ActionFor(kCharacterStyleDialog)),
      Action(ActionFor(kFindFormatDialog)),
  };
}

}  // namespace charpanel
