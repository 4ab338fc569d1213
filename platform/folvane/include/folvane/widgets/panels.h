#pragma once

#include "folvane/widgets/action.h"

/// How much of itself a panel shows. The panel's children are stacked from the top, and it ends with the last.
class IPanelDetailController : public IKvUnknown {
 public:
  static constexpr KvIID kIID{0x648};
  static constexpr int kLeastDetail = 0;
  static constexpr int kMoreDetail = 1;
  static constexpr int kFullDetail = 2;

  virtual int GetDetailLevel() const = 0;
  virtual void SetDetailLevel(int level) = 0;

  /// Between the least detail and all of it.
  void ToggleOptions() { SetDetailLevel(GetDetailLevel() == kLeastDetail ? kFullDetail : kLeastDetail); }
  KvString GetOptionsItemName() const {
    return GetDetailLevel() == kLeastDetail ? "Show Options"_key : "Hide Options"_key;
  }
};

/// A panel with `IPanelDetailController`, at first in full detail.
inline constexpr ClassID kDetailPanelBoss = NamedID("DetailPanelBoss");
// Children with these identifiers are shown from that level on.
inline constexpr WidgetID kMoreDetailWidgetID = NamedID("MoreDetail");
inline constexpr WidgetID kFullDetailWidgetID = NamedID("FullDetail");

/// The component of actions that show and hide the panel whose widget identifier has the action's number.
inline constexpr ClassID kTogglePanelActionsBoss = NamedID("TogglePanelActionsBoss");

/// Offers a widget to a panel that others fill.
class IPanelCreator : public IKvUnknown {
 public:
  static constexpr KvIID kIID{0x62D};
  static constexpr ServiceID kTouchTextService{0x6A01};

  virtual Ref<IControlView> CreatePanel() const = 0;
};
/// Builds the view that has the number of its boss's class.
inline constexpr ImplementationID kPanelCreatorImpl = NamedID("PanelCreator");

/// On a `kPropertiesKitBoss`.
class IPropertiesPanelActiveKit : public IKvUnknown {
 public:
  static constexpr KvIID kIID = NamedID("IPropertiesPanelActiveKit");

  virtual bool IsActive() const = 0;
};
/// A part of the Properties panel, shown while it is active. It is asked whenever the selection changes.
inline constexpr ClassID kPropertiesKitBoss = NamedID("PropertiesKitBoss");

/// Looks like a drop-down, but always shows its text and opens the menu that a `MenuTable` gives its identifier.
/// Scripts address the open menu as `name`-list.
inline constexpr ClassID kMenuButtonWidgetBoss = NamedID("MenuButtonWidgetBoss");

/// Define it at namespace scope.
struct MenuTable {
  MenuTable(WidgetID button, std::vector<MenuResource> items);
};

/// The event handler of a drop-down that Backspace and Delete leave blank.
inline constexpr ImplementationID kClearableListEventHandlerImpl = NamedID("ClearableListEventHandler");
