/*
 * Provides shared services for widgets: finding the widget behind a UI node, telling whether it is
 * hidden or disabled, tracking keyboard focus, reporting a modal run and activating a widget by a
 * simulated click. The focus manager keeps only a weak reference to the last widget that took
 * focus, and checks it against the node's real focus whenever it is asked.
 */
#include "folvane/widgets/hosted_control.h"

#include "folvane/object/boss_table.h"
#include "folvane/object/implementations.h"
#include "folvane/object/session.h"

using qynui::MouseEvent;

namespace {

constexpr ImplementationID kWidgetStateImpl = NamedID("WidgetState");
constexpr ImplementationID kKeyboardFocusMgrImpl = NamedID("KeyboardFocusMgr");
constexpr ImplementationID kWidgetUtilsImpl = NamedID("WidgetUtils");
constexpr ImplementationID kApplicationStateImpl = NamedID("ApplicationState");

const BossTable kBosses{
    {.addTo = kSessionBoss,
     .with = {{IWidgetState::kIID, kWidgetStateImpl},
              {IKeyboardFocusMgr::kIID, kKeyboardFocusMgrImpl},
              {IApplicationState::kIID, kApplicationStateImpl}}},
    {.addTo = kUtilsBoss, .with = {{IWidgetUtils::kIID, kWidgetUtilsImpl}}},
};

/// Every view derives from `QYControlView`.
const QYControlView& View(const IControlView& widget) { return static_cast<const QYControlView&>(widget); }

class WidgetState final : public CKvUnknown<IWidgetState> {
 public:
  using CKvUnknown::CKvUnknown;

  Ref<IControlView> GetMappedWidget(const qynui::UI_Node& node) const override {
    // A node without a host has no widget to map to, so the lookup is skipped and the answer is
    // null.
    return node.UI_GetHost() ? GetWidgetFromUI_Node(node) : nullptr;
  }

  bool IsWidgetHidden(const IControlView& widget) const override { return !View(widget).IsWidgetShown(); }
  bool IsWidgetDisabled(const IControlView& widget) const override { return !View(widget).IsWidgetEnabled(); }
};
HOST_IMPLEMENTATION(WidgetState);

class KeyboardFocusMgr final : public CKvUnknown<IKeyboardFocusMgr> {
 public:
  using CKvUnknown::CKvUnknown;

  bool CanTakeFocus(const IControlView& widget) const override {
    const qynui::UI_Node& node = widget.Get_UI_Node();
    return node.UI_IsVisible() && !qynui::IsInputBlockedFor(node);
  }

  void FocusTaken(const IControlView& widget) override { focus_ = const_cast<IControlView*>(&widget); }

  bool CanGiveUpFocus(const IControlView& widget) const override { return GetFocusWidget().Get() == &widget; }

  void FocusGivenUp(const IControlView& widget) override {
    // Only the current holder can clear the focus. If B takes it before A gives it up, A's late
    // call leaves B in place.
    if (focus_.Lock().Get() == &widget) focus_ = {};
  }

  /// A node that took the keys without asking has taken them from the widget.
  Ref<IControlView> GetFocusWidget() const override {
    Ref widget = focus_.Lock();
    // The reference is kept even when the node has lost the keys, so the widget counts as focused
    // again if its node regains them.
    return widget && widget->Get_UI_Node().UI_HasKeyboardFocus() ? widget : nullptr;
  }

 private:
  WeakRef<IControlView> focus_;
};
HOST_IMPLEMENTATION(KeyboardFocusMgr);

class ApplicationState final : public CKvUnknown<IApplicationState> {
 public:
  using CKvUnknown::CKvUnknown;

  bool IsInModalRun() const override { return qynui::IsInModalRun(); }
};
HOST_IMPLEMENTATION(ApplicationState);

class WidgetUtils final : public CKvUnknown<IWidgetUtils> {
 public:
  using CKvUnknown::CKvUnknown;

  void ActivateWidget(IEventHandler& handler) override {
    const Ref widget = Query<IControlView>(&handler);
    if (!widget) return;
    const KvPoint middle = widget->Get_UI_Node().UI_GetGlobalRect().Center();
    // The handler is called directly with a press at the widget's centre, in global coordinates.
    // The release follows only if the press was accepted.
    if (handler.LButtonDn({.action = MouseEvent::Action::kDown, .position = middle}))
      handler.LButtonUp({.action = MouseEvent::Action::kUp, .position = middle});
  }
};
HOST_IMPLEMENTATION(WidgetUtils);

}  // namespace
