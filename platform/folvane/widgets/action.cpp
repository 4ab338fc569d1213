/*
 * Holds the registries of actions and panels and turns menu resources into menus that show the
 * current state. ActionTable and PanelTable objects fill the registries. The action manager looks
 * actions up there, creates the component that serves them, and asks it for the state before
 * running anything. BuildMenu walks a menu resource and makes each item from an action, a widget
 * or a nested menu. ParseKey reads the shortcut texts that PerformShortcut compares with key
 * events.
 */
#include "folvane/widgets/action.h"

#include <algorithm>
#include <map>

#include "folvane/fonts/font_mgr.h"
#include "folvane/object/implementations.h"
#include "folvane/object/session.h"
#include "folvane/text/features.h"
#include "folvane/textpanel/observers.h"
#include "folvane/textpanel/text_target.h"
#include "folvane/widgets/control_data.h"

namespace {

std::map<ActionID, ActionResource>& Actions() {
  // Built on first use, so tables constructed during static initialization find it ready whatever
  // their order.
  static std::map<ActionID, ActionResource> actions;
  return actions;
}

const ActionResource* FindAction(ActionID id) {
  const auto found = Actions().find(id);
  // An action for another locale looks unregistered to the callers. The pointer stays good as more
  // actions are added, since a std::map does not move its entries.
  return found != Actions().end() && AppliesToLocale(found->second.locale) ? &found->second : nullptr;
}

std::vector<PanelResource>& Panels() {
  static std::vector<PanelResource> panels;
  return panels;
}

constexpr ImplementationID kActionManagerImpl = NamedID("ActionManager");
const BossTable kBosses{{.addTo = kSessionBoss, .with = {{IActionManager::kIID, kActionManagerImpl}}}};

class ActionManager final : public CKvUnknown<IActionManager> {
 public:
  using CKvUnknown::CKvUnknown;

  ActionState GetState(ActionID action, IKvUnknown* widget) override {
    ActionState state{action};
    if (const Ref component = ComponentOf(action)) component->UpdateActionStates({&state, 1}, widget);
    if (state.name.IsEmpty() && FindAction(action))
      state.name = names_.try_emplace(action, FindAction(action)->name).first->second;
    return state;
  }

  bool PerformAction(ActionID action, IKvUnknown* widget) override {
    if (!GetState(action, widget).enabled) return false;
    ComponentOf(action)->DoAction(action, widget);
    return true;
  }

  bool PerformShortcut(const qynui::KeyEvent& event) override {
    // Stops at the first action, in ID order, that is performed. A disabled one does not use up
    // the key, so another with the same shortcut gets its turn. An empty shortcut parses to
    // nothing and never matches.
    return std::ranges::any_of(Actions(), [&](const auto& entry) {
      const auto key = qynui::ParseKey(entry.second.shortcut);
      return key && key->key == event.key && key->character == event.character && key->modifiers == event.modifiers &&
             PerformAction(entry.first, nullptr);
    });
  }

  void SetActionName(ActionID action, const KvString& name) override { names_[action] = name; }

 private:
  Ref<IActionComponent> ComponentOf(ActionID action) {
    const ActionResource* resource = FindAction(action);
    if (!resource) return nullptr;
    // Actions of one component class share one object, created when first needed and kept, so its
    // state lasts between calls.
    Ref<IActionComponent>& component = components_[resource->component];
    if (!component) component = CreateObject<IActionComponent>(resource->component);
    return component;
  }

  std::map<ClassID, Ref<IActionComponent>> components_;
  std::map<ActionID, KvString> names_;
};
HOST_IMPLEMENTATION(ActionManager);

qynui::MenuItem ItemForAction(const MenuResource& resource, const Ref<IControlView>& panel) {
  // The action must be one that FindAction returns, as its shortcut is read below without a check;
  // BuildMenu makes sure of that.
  const ActionState state = QuerySession<IActionManager>()->GetState(resource.action, panel.Get());
  return {.text = resource.text.IsEmpty() ? state.name : resource.text,
          .enabled = state.enabled,
          .checked = state.checked,
          .shortcut = KvString(FindAction(resource.action)->shortcut),
          .onChosen = [action = resource.action, panel] {
            // PerformAction asks for the state again, as it may have changed since the menu was
            // built.
            QuerySession<IActionManager>()->PerformAction(action, panel.Get());
          }};
}

/// Whether no font of the text that the widget works on has any of the OpenType features that it switches. False
/// for a widget that switches none.
bool LacksFeatures(const Ref<IControlView>& widget) {
  const Ref binding = Query<TextAttrBinding>(widget);
  const auto tags = binding ? FeatureTagsOf(binding->GetBinding().attribute) : std::vector<std::string_view>();
  if (tags.empty()) return false;
  const Ref server = QuerySelfOrParentFor<CTextTargetServer>(widget);
  const auto fonts = server ? FontsOf(*server->CreateTarget()) : std::vector<FontReference>();
  // Also true for an empty font list, so without a text target server the features count as
  // lacking. A face that cannot be found counts as having none.
  return std::ranges::none_of(fonts, [&](const FontReference& font) {
    const FontPtr face = QuerySession<IFontMgr>()->QueryFace(font.family, font.style);
    return face && std::ranges::any_of(tags, [&](std::string_view tag) { return face->HasOpenTypeFeature(tag); });
  });
}

qynui::MenuItem ItemForWidget(const KvString& text, const Ref<IControlView>& widget) {
  // As the stylistic sets are: a feature that no font of the selection has is named in brackets.
  qynui::MenuItem item{.text = LacksFeatures(widget) ? "[" + text + "]" : text,
                       .enabled = !widget->Get_UI_Node().UI_IsDisabled()};
  if (const Ref box = Query<ITriStateControlData>(widget)) {
    item.checked = box->GetState();
    item.onChosen = [box] { box->Select(!box->IsSelected()); };
  }
  const Ref list = Query<IStringListControlData>(widget);
  const Ref controller = Query<IDropDownListController>(widget);
  for (int i = 0; list && controller && i < list->Length(); ++i) {
    item.submenu.push_back({.text = list->GetString(i),
                            .enabled = list->IsItemEnabled(i),
                            .checked = i == controller->GetSelected() ? TriState::kOn : TriState::kOff,
                            .onChosen = [controller, i] { controller->Select(i); }});
  }
  return item;
}

}  // namespace

void CActionComponent::UpdateActionStates(std::span<ActionState> states, IKvUnknown*) {
  for (ActionState& state : states) state.enabled = true;
}

ActionTable::ActionTable(std::initializer_list<ActionResource> actions) : ActionTable(std::span(actions)) {}

ActionTable::ActionTable(std::span<const ActionResource> actions) {
  // An existing entry is left alone, so of two resources with one ID the first registered stays.
  for (const ActionResource& action : actions) Actions().emplace(action.id, action);
}

PanelTable::PanelTable(std::initializer_list<PanelResource> panels) { Panels().insert(Panels().end(), panels); }

std::span<const PanelResource> PanelTable::All() { return Panels(); }

std::vector<qynui::MenuItem> BuildMenu(std::span<const MenuResource> items, const Ref<IControlView>& panel) {
  std::vector<qynui::MenuItem> menu;
  for (const MenuResource& item : items) {
    if (!AppliesToLocale(item.locale)) continue;
    // An item whose action or widget is not found is dropped; one that names neither becomes a
    // submenu, even an empty one.
    if (item.action != ActionID{}) {
      if (FindAction(item.action)) menu.push_back(ItemForAction(item, panel));
    } else if (item.widget != WidgetID{}) {
      if (const Ref widget = FindWidget(panel, item.widget)) menu.push_back(ItemForWidget(item.text, widget));
    } else {
      menu.push_back({.text = item.text, .submenu = BuildMenu(item.items, panel)});
    }
  }
  return menu;
}

std::optional<qynui::KeyEvent> qynui::ParseKey(std::string_view text) {
  static constexpr std::pair<std::string_view, bool Modifiers::*> kPrefixes[] = {
      {"Ctrl+", &Modifiers::command}, {"Alt+", &Modifiers::option}, {"Shift+", &Modifiers::shift}};
  static constexpr std::pair<std::string_view, Key> kNames[] = {
      {"Return", Key::kReturn}, {"Enter", Key::kReturn},  {"Escape", Key::kEscape},
      {"Tab", Key::kTab},       {"Space", Key::kSpace},   {"Backspace", Key::kBackspace},
      {"Delete", Key::kDelete}, {"Left", Key::kLeft},     {"Right", Key::kRight},
      {"Up", Key::kUp},         {"Down", Key::kDown},     {"Home", Key::kHome},
      {"End", Key::kEnd},       {"PageUp", Key::kPageUp}, {"PageDown", Key::kPageDown},
  };

  KeyEvent event;
  // Repeats until a pass removes nothing, so prefixes may come in any order. "Shift+Ctrl+A" loses
  // "Shift+" in the first pass and "Ctrl+" in the second; the third changes nothing and ends the
  // loop.
  for (std::size_t length = 0; std::exchange(length, text.size()) != text.size();) {
    for (const auto& [prefix, flag] : kPrefixes) {
      if (!text.starts_with(prefix)) continue;
      event.modifiers.*flag = true;
      text.remove_prefix(prefix.size());
    }
  }
  // The event's text is what the key would type, and a key held with Ctrl or Alt types none.
  const bool types = !event.modifiers.command && !event.modifiers.option;
  if (const auto* named = std::ranges::find(kNames, text, &std::pair<std::string_view, Key>::first);
      named != std::end(kNames)) {
    event.key = named->second;
    if (types && event.key == Key::kSpace) event.text = " ";
    return event;
  }
  // A character key is a single byte, so "F5" or a letter outside ASCII gives nothing. "Ctrl++"
  // works, since only the first plus belongs to the prefix.
  if (text.size() != 1) return std::nullopt;
  event.character = std::tolower(static_cast<unsigned char>(text[0]));
  if (types) event.text = text;
  return event;
}
