#pragma once

#include <cstdint>

#include "folvane/object/session.h"
#include "folvane/widgets/hosted_control.h"
#include "folvane/widgets/window.h"

/// A node that lives in a host view and knows it: the host's rules of showing, enabling, focus and drawing apply to it.
/// The view owns the node, and the node asks the session whether it still has the view before it asks the view
/// anything. User-interface thread only.
template <class Node>
class FV_UIView : public Node, public FV_UI_ViewBase {
 public:
  explicit FV_UIView(IControlView& host) : host_(host) {}

  /// Hidden also where the host hides its widget.
  bool UI_IsShown() const override {
    if (!Node::UI_IsShown()) return false;
    const Ref state = QuerySession<IWidgetState>();
    const Ref widget = state ? state->GetMappedWidget(*this) : nullptr;
    return !widget || !state->IsWidgetHidden(*widget);
  }

  /// Disabled also where the host disables its widget.
  bool UI_IsDisabled() const override {
    if (Node::UI_IsDisabled()) return true;
    const Ref state = QuerySession<IWidgetState>();
    const Ref widget = state ? state->GetMappedWidget(*this) : nullptr;
    return widget && state->IsWidgetDisabled(*widget);
  }

  void UI_Draw(qynui::Painter& painter) override {
    const Ref widget = Widget();
    if (drawOrder_ == kHostFirst) {
      if (widget) DrawWidgetView(*widget, painter);
      Node::UI_Draw(painter);
    } else {
      Node::UI_Draw(painter);
      if (widget) DrawWidgetView(*widget, painter);
    }
  }

  /// As the widget's event handler says.
  bool UI_WantsKeyboardFocus() const override {
    const Ref handler = Query<IEventHandler>(Widget());
    return handler && handler->CanHaveKeyFocus();
  }
  bool UI_WantsKeyboardFocusFromAdvance() const override {
    const Ref handler = Query<IEventHandler>(Widget());
    return handler && handler->WantsTabKeyFocus();
  }

  /// The application's focus manager decides whether the widget may have the keys. A refusal while Tab advances still
  /// counts as the advance's end: the focus stays where it was, and Tab looks no further.
  bool UI_GainKeyboardFocus(qynui::FocusReason reason = qynui::FocusReason::kProgram) override {
    const bool advancing = reason == qynui::FocusReason::kAdvance;
    if (advancing && !UI_WantsKeyboardFocusFromAdvance()) return false;
    if (!UI_WantsKeyboardFocus()) {
      qynui::UI_Node* parent = this->UI_GetParent();
      return parent && parent->UI_GainKeyboardFocus(reason);
    }
    const Ref widget = Widget();
    const Ref focus = QuerySession<IKeyboardFocusMgr>();
    if (!widget || !focus || !focus->CanTakeFocus(*widget)) return advancing;
    const bool taken = Node::UI_GainKeyboardFocus(reason);
    if (taken) focus->FocusTaken(*widget);
    return taken;
  }

  void UI_LoseKeyboardFocus() override {
    const Ref widget = Widget();
    const Ref focus = QuerySession<IKeyboardFocusMgr>();
    if (!widget || !focus || !focus->CanGiveUpFocus(*widget)) return;
    Node::UI_LoseKeyboardFocus();
    focus->FocusGivenUp(*widget);
  }

 protected:
  /// The view, while it hosts the node.
  Ref<IControlView> Widget() const {
    const Ref state = QuerySession<IWidgetState>();
    return state ? state->GetMappedWidget(*this) : nullptr;
  }

  IControlView& host_;  ///< It owns the node.

 private:
  /// The widget's view under the node; any other value would draw it over the node.
  static constexpr std::int16_t kHostFirst = 0;
  std::int16_t drawOrder_ = kHostFirst;
};

/// Adds the widget's rules of the pointer and the keys.
template <class Node>
class FV_UI_ControlView : public FV_UIView<Node> {
 public:
  using FV_UIView<Node>::FV_UIView;

  /// A press that nothing inside has taken ends here, unless a modal dialog runs: then the press is the dialog's.
  bool UI_DoMouseEvent(const qynui::MouseEvent& event) override {
    if (event.action != qynui::MouseEvent::Action::kDown) return false;
    const Ref application = QuerySession<IApplicationState>();
    return application && !application->IsInModalRun();
  }

  /// A mnemonic, a key press, reaches the control from anywhere in its window while that window is the active one: a
  /// control that takes the keys gets them, and any other is clicked. Alt alone turns the display of mnemonics on.
  bool UI_DoPreKeyboardEvent(const qynui::KeyEvent& event) override {
    if (!event.IsPress()) return false;
    const Ref widget = this->Widget();
    const Ref window = QuerySelfOrParentFor<IWindow>(widget);
    if (!window || !window->IsActive()) return false;

    const char32_t mnemonic = this->GetMnemonicKeyCode();
    const bool withAlt = event.modifiers == qynui::Modifiers{.option = true};
    const bool matches =
        mnemonic != 0 && qynui::GetKeyCode(event) == mnemonic && (withAlt || this->UI_CanGainSingleKeyMnemonicFocus());
    if (matches && !this->UI_IsDisabled() && this->UI_AreAllParentsVisible()) {
      if (this->UI_WantsKeyboardFocus()) {
        this->UI_GainKeyboardFocus(qynui::FocusReason::kMnemonic);
      } else if (const Ref utils = UtilsBoss::QueryUtils<IWidgetUtils>()) {
        if (const Ref handler = Query<IEventHandler>(widget)) utils->ActivateWidget(*handler);
      }
      qynui::FlushPostActionKeyEvents();
      return true;
    }
    if (event.modifiers.option && !event.modifiers.command && this->AllowMnemonics()) {
      this->UI_TurnOnMnemonicDisplay();
      this->UI_Invalidate();
    }
    return false;
  }

  /// A press is the widget's handler's to take. Any other keyboard event ends here when its key is Delete without
  /// modifiers, and goes on otherwise.
  bool UI_DoKeyboardEvent(const qynui::KeyEvent& event) override {
    return !event.IsPress() && event.key == qynui::Key::kDelete && event.modifiers == qynui::Modifiers{};
  }
  bool UI_WantsAllKeyboardEvents() const override { return true; }
};
