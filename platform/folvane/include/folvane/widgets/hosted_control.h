#pragma once

#include "folvane/widgets/control_view.h"
#include "folvane/widgets/event_handler.h"

// What the host offers a node of the in-house framework that an adapter places in a host widget, so that the widget's
// rules of showing, enabling and focus apply to the node. User-interface thread only.

/// The mark of such a node. The host then leaves its questions to the node, which asks the widget in turn: the host
/// draws only the node, which draws the widget's view itself, and the widget's own flags of showing and enabling are
/// kept apart from the node's.
class FV_UI_ViewBase {
 public:
  virtual ~FV_UI_ViewBase() = default;
};

/// The host widgets' own states. On the session.
class IWidgetState : public IKvUnknown {
 public:
  static constexpr KvIID kIID{0x1641F};

  /// The widget whose view hosts this very node; null once the view has gone.
  virtual Ref<IControlView> GetMappedWidget(const qynui::UI_Node& node) const = 0;

  /// By the widget's own flag, which `IControlView::Hide` and `Disable` or the resource set. Its parents' flags count
  /// through the node's own parents.
  virtual bool IsWidgetHidden(const IControlView& widget) const = 0;
  virtual bool IsWidgetDisabled(const IControlView& widget) const = 0;
};

/// Which widget holds the keys, as the application sees it. On the session.
class IKeyboardFocusMgr : public IKvUnknown {
 public:
  static constexpr KvIID kIID{0x6C3};

  /// No while a dialog or a popup above the widget's window takes the input, and while the widget cannot be seen.
  virtual bool CanTakeFocus(const IControlView& widget) const = 0;
  virtual void FocusTaken(const IControlView& widget) = 0;

  /// Only the widget that took the focus can give it up.
  virtual bool CanGiveUpFocus(const IControlView& widget) const = 0;
  virtual void FocusGivenUp(const IControlView& widget) = 0;

  /// The widget that took the focus last and has not given it up, or null.
  virtual Ref<IControlView> GetFocusWidget() const = 0;
};

/// What the application is busy with. On the session.
class IApplicationState : public IKvUnknown {
 public:
  static constexpr KvIID kIID{0x10B};

  /// Yes while a modal dialog or popup runs its own loop: what the pointer does then is the dialog's.
  virtual bool IsInModalRun() const = 0;
};

/// Widget utilities. A utility.
class IWidgetUtils : public IKvUnknown {
 public:
  static constexpr KvIID kIID{0x680};

  /// Does what a click on the handler's widget does: a press and a release in its middle.
  virtual void ActivateWidget(IEventHandler& handler) = 0;
};

/// The widget's view draws itself, as the host draws it under a node of its own.
void DrawWidgetView(const IControlView& widget, qynui::Painter& painter);
