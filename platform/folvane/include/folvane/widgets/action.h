#pragma once

#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "folvane/ui/window.h"
#include "folvane/widgets/control_view.h"
#include "folvane/widgets/resource.h"

struct ActionState {
  ActionID action;
  bool enabled = false;
  qynui::TriState checked = qynui::TriState::kOff;
  KvString name;  ///< In place of the resource's, when not empty.
};

/// Performs actions. `widget` is the panel whose menu is used; null for a shortcut.
class IActionComponent : public IKvUnknown {
 public:
  static constexpr KvIID kIID = NamedID("IActionComponent");

  /// Each state arrives disabled and unchecked.
  virtual void UpdateActionStates(std::span<ActionState> states, IKvUnknown* widget) = 0;
  virtual void DoAction(ActionID action, IKvUnknown* widget) = 0;
};

class CActionComponent : public CKvUnknown<IActionComponent> {
 public:
  using CKvUnknown::CKvUnknown;

  /// Enables them all.
  void UpdateActionStates(std::span<ActionState> states, IKvUnknown* widget) override;
};

struct ActionResource {
  ActionID id;
  ClassID component;  ///< One boss of this class serves all its actions.
  KvString name;
  std::string_view shortcut;  ///< As scripts write it: "Ctrl+Alt+Q".
  OnlyIn locale = OnlyIn::kAnyLocale;
};

/// Declares actions to the host. Define it at namespace scope.
struct ActionTable {
  ActionTable(std::initializer_list<ActionResource> actions);
  explicit ActionTable(std::span<const ActionResource> actions);
};

/// On the session.
class IActionManager : public IKvUnknown {
 public:
  static constexpr KvIID kIID = NamedID("IActionManager");

  /// With its name filled in. An unknown action is disabled.
  virtual ActionState GetState(ActionID action, IKvUnknown* widget) = 0;

  /// False when the action is disabled.
  virtual bool PerformAction(ActionID action, IKvUnknown* widget) = 0;
  virtual bool PerformShortcut(const qynui::KeyEvent& event) = 0;

  virtual void SetActionName(ActionID action, const KvString& name) = 0;
};

/// One item of a panel's menu: an action, a widget, a submenu, or the separator "-".
struct MenuResource {
  KvString text;  ///< An action's own name when empty.
  ActionID action{};

  /// A widget of the panel, usually a hidden one. A check box becomes an item, a drop-down a submenu.
  WidgetID widget{};
  OnlyIn locale = OnlyIn::kAnyLocale;
  std::vector<MenuResource> items;
};

/// The menu as it stands at this moment.
std::vector<qynui::MenuItem> BuildMenu(std::span<const MenuResource> items, const Ref<IControlView>& panel);

/// A view that the main window shows.
struct PanelResource {
  enum class Dock { kTop, kSide };

  RsrcID view;
  Dock dock = Dock::kSide;
  KvString title;                  ///< Of a side panel, which is as high as its view.
  std::vector<MenuResource> menu;  ///< Scripts address its button as the view's name and "-menu".
};

/// Define it at namespace scope.
struct PanelTable {
  PanelTable(std::initializer_list<PanelResource> panels);

  static std::span<const PanelResource> All();
};

/// On the session.
class IPanelMgr : public IKvUnknown {
 public:
  static constexpr KvIID kIID{0x682};

  /// The panel of the main window whose view has this identifier.
  virtual Ref<IControlView> FindPanel(WidgetID id) const = 0;

  /// Places everything anew, after a panel has changed its size or was shown or hidden.
  virtual void LayOut() = 0;
};

namespace qynui {

/// From "Return", "Shift+Tab", "Ctrl+Z" and the like.
std::optional<KeyEvent> ParseKey(std::string_view text);

}  // namespace qynui
