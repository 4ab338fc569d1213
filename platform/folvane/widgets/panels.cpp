/*
 * Gives panels their behaviour: stacking children by level of detail, toggling from menu actions,
 * following the text selection, and opening menus from buttons. The detail controller and the
 * toggle actions change a panel first and then ask the panel manager to lay out again. Menu
 * buttons find their entries in a shared map that MenuTable objects fill, keyed by the button's
 * widget ID.
 */
#include "folvane/widgets/panels.h"

#include <map>

#include "folvane/object/implementations.h"
#include "folvane/object/observer.h"
#include "folvane/text/selection.h"
#include "folvane/widgets/control_data.h"
#include "folvane/widgets/event_handler.h"

namespace {

constexpr ImplementationID kPanelDetailControllerImpl = NamedID("PanelDetailController");
constexpr ImplementationID kDetailPanelViewImpl = NamedID("DetailPanelView");
constexpr ImplementationID kTogglePanelActionsImpl = NamedID("TogglePanelActions");
constexpr ImplementationID kPropertiesKitObserverImpl = NamedID("PropertiesKitObserver");
constexpr ImplementationID kMenuButtonViewImpl = NamedID("MenuButtonView");

const BossTable kBosses{
    {.id = kDetailPanelBoss,
     .parent = kPanelWidgetBoss,
     .with = {{IControlView::kIID, kDetailPanelViewImpl}, {IPanelDetailController::kIID, kPanelDetailControllerImpl}}},
    {.id = kTogglePanelActionsBoss, .with = {{IActionComponent::kIID, kTogglePanelActionsImpl}}},
    {.id = kPropertiesKitBoss, .parent = kPanelWidgetBoss, .with = {{IObserver::kIID, kPropertiesKitObserverImpl}}},
    {.id = kMenuButtonWidgetBoss, .parent = kBaseWidgetBoss, .with = {{IControlView::kIID, kMenuButtonViewImpl}}},
};

const StringTable kStrings{{"Show Options", "", "オプションを表示"}, {"Hide Options", "", "オプションを隠す"}};

class DetailPanelView final : public QYControlView {
 public:
  using QYControlView::QYControlView;

  // The children have been added by the time this runs, so the first stacking can place them at
  // the controller's initial level.
  void DoPostCreate() override {
    QYControlView::DoPostCreate();
    Stack(Query<IPanelDetailController>(this)->GetDetailLevel());
  }

  // Places the shown children below one another at the left edge and fits the panel's height to
  // them; the width stays. With heights 20, 30 and 40 and the middle child hidden, the tops are 0
  // and 20 and the panel becomes 60 high.
  void Stack(int level) {
    KvReal top = 0;
    for (const auto& child : Query<IPanelControlData>(this)->GetWidgets()) {
      // Only the two detail IDs follow the level. Other children keep the visibility they have,
      // and hidden ones take no room.
      if (child->GetWidgetID() == kMoreDetailWidgetID) child->Show(level >= IPanelDetailController::kMoreDetail);
      if (child->GetWidgetID() == kFullDetailWidgetID) child->Show(level >= IPanelDetailController::kFullDetail);
      if (!child->IsShown()) continue;
      child->SetFrame(child->GetFrame().MovedTo({0, top}));
      top = child->GetFrame().bottom;
    }
    Resize({GetFrame().Width(), top});
  }
};
HOST_PERSISTENT_IMPLEMENTATION(DetailPanelView);

class PanelDetailController final : public CKvUnknown<IPanelDetailController> {
 public:
  using CKvUnknown::CKvUnknown;

  int GetDetailLevel() const override { return level_; }

  // The panel has to be restacked before LayOut, since stacking is what changes its height. The
  // query needs a DetailPanelView on the same boss, which kDetailPanelBoss provides.
  void SetDetailLevel(int level) override {
    level_ = level;
    Query<DetailPanelView>(this)->Stack(level);
    QuerySession<IPanelMgr>()->LayOut();
  }

 private:
  int level_ = kFullDetail;
};
HOST_IMPLEMENTATION(PanelDetailController);

class TogglePanelActions final : public CActionComponent {
 public:
  using CActionComponent::CActionComponent;

  void UpdateActionStates(std::span<ActionState> states, IKvUnknown*) override {
    for (ActionState& state : states) {
      const Ref panel = PanelOf(state.action);
      state.enabled = static_cast<bool>(panel);
      // Sets the check for a visible panel; for a hidden one the value passed in is left alone.
      if (panel && panel->IsShown()) state.checked = TriState::kOn;
    }
  }

  void DoAction(ActionID action, IKvUnknown*) override {
    // Expects the action to have a panel; UpdateActionStates disables the actions that have none.
    const Ref panel = PanelOf(action);
    panel->Show(!panel->IsShown());
    QuerySession<IPanelMgr>()->LayOut();
  }

 private:
  // An action and its panel share one number: action 500 toggles the panel whose widget ID is 500.
  static Ref<IControlView> PanelOf(ActionID action) {
    return QuerySession<IPanelMgr>()->FindPanel(WidgetID{ToNumber(action)});
  }
};
HOST_IMPLEMENTATION(TogglePanelActions);

class PanelCreator final : public CKvUnknown<IPanelCreator> {
 public:
  using CKvUnknown::CKvUnknown;

  // The number of the creator's own class doubles as the number of the view. DoPostCreate is not
  // run here, so a detail panel is still unstacked when it is returned.
  Ref<IControlView> CreatePanel() const override { return CreateWidgetNoInit(RsrcID{ToNumber(GetClass(*this))}); }
};
HOST_IMPLEMENTATION(PanelCreator);

class PropertiesKitObserver final : public CObserver {
 public:
  using CObserver::CObserver;

  void AutoAttach() override {
    Observe(QuerySelection<ITextSelection>(), ITextSelection::kIID);
    // Observing reports later changes only, so the visibility for the present selection is set by
    // hand. Update never looks at the notification, hence an empty one will do.
    Update({});
  }

  void Update(const Notification&) override {
    Query<IControlView>(this)->Show(Query<IPropertiesPanelActiveKit>(this)->IsActive());
  }
};
HOST_IMPLEMENTATION(PropertiesKitObserver);

// The map is built on first call, so a MenuTable constructed during static initialization finds it
// ready whatever the order of the source files.
std::map<WidgetID, std::vector<MenuResource>>& Menus() {
  static std::map<WidgetID, std::vector<MenuResource>> menus;
  return menus;
}

class MenuButtonView final : public QYHostedWidgetView<qynui::UI_PopupListBox> {
 public:
  explicit MenuButtonView(IKvUnknown* boss) : QYHostedWidgetView(boss) {
    GetNode().NotifyWhenChanged([this] { OpenMenu(); });
  }

  void Configure(const WidgetResource& resource) override {
    QYHostedWidgetView::Configure(resource);
    GetNode().SetValue(resource.text);
  }

 private:
  void OpenMenu() {
    // A button without a MenuTable entry makes at() throw std::out_of_range. The menu is at least
    // as wide as the button.
    const auto menu = std::make_shared<qynui::UI_Menu>(BuildMenu(Menus().at(GetWidgetID()), this),
                                                       qynui::UI_Menu::Options{.minimumWidth = GetFrame().Width()});
    // The menu's ID derives from the button's: "styles" gives "styles-list".
    menu->UI_SetNodeID(GetNode().UI_GetNodeID() + "-list");
    menu->Popup(GetNode().UI_GetGlobalRect());
  }
};
HOST_PERSISTENT_IMPLEMENTATION(MenuButtonView);

class ClearableListEventHandler final : public QYControlEventHandler {
 public:
  using QYControlEventHandler::QYControlEventHandler;

  bool KeyCmd(const qynui::KeyEvent& event) override {
    // Other keys return false and stay unhandled here; these two are consumed even when nothing
    // was selected.
    if (event.key != qynui::Key::kBackspace && event.key != qynui::Key::kDelete) return false;
    Query<IDropDownListController>(this)->Deselect();
    return true;
  }
};
HOST_IMPLEMENTATION(ClearableListEventHandler);

}  // namespace

// The first table for a button wins: emplace leaves an existing entry as it is and drops the new
// items without an error.
MenuTable::MenuTable(WidgetID button, std::vector<MenuResource> items) { Menus().emplace(button, std::move(items)); }
