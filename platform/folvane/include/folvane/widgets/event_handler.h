#pragma once

#include "folvane/object/string.h"
#include "folvane/object/unknown.h"
#include "folvane/ui/events.h"

/// A widget's input. True means handled; otherwise the event goes on to the parent.
/// A key press goes to the focus (`KeyDown`, then `KeyCmd`), to each ancestor likewise, then to Tab order, the topmost
/// window (Escape) and the shortcuts. An edit box commits on Return and on Tab, and lets Tab go on.
class IEventHandler : public IKvUnknown {
 public:
  static constexpr KvIID kIID{0x108};

  virtual bool LButtonDn(const qynui::MouseEvent& event) = 0;
  virtual bool MouseDrag(const qynui::MouseEvent& event) = 0;
  virtual bool LButtonUp(const qynui::MouseEvent& event) = 0;
  virtual bool MouseMove(const qynui::MouseEvent& event) = 0;
  virtual bool MouseWheel(const qynui::MouseEvent& event) = 0;

  virtual bool KeyDown(const qynui::KeyEvent& event) = 0;

  /// The same press again, when `KeyDown` did not handle it. The base does nothing with it.
  virtual bool KeyCmd(const qynui::KeyEvent& event) = 0;

  /// A key's release. Only a widget whose node wants more than presses gets it (`UI_WantsAllKeyboardEvents`).
  virtual bool KeyUp(const qynui::KeyEvent& event) = 0;

  virtual bool CanHaveKeyFocus() const = 0;
  virtual bool WantsTabKeyFocus() const = 0;
  virtual void PostGetKeyFocus() = 0;
  virtual void PostGiveUpKeyFocus() = 0;
};

/// The base of event handlers: it passes everything to the widget's node.
class QYControlEventHandler : public CKvUnknown<IEventHandler> {
 public:
  using CKvUnknown::CKvUnknown;

  bool LButtonDn(const qynui::MouseEvent& event) override { return PassOn(event); }
  bool MouseDrag(const qynui::MouseEvent& event) override { return PassOn(event); }
  bool LButtonUp(const qynui::MouseEvent& event) override { return PassOn(event); }
  bool MouseMove(const qynui::MouseEvent& event) override { return PassOn(event); }
  bool MouseWheel(const qynui::MouseEvent& event) override { return PassOn(event); }
  bool KeyDown(const qynui::KeyEvent& event) override;
  bool KeyCmd(const qynui::KeyEvent& event) override;
  bool KeyUp(const qynui::KeyEvent& event) override;
  bool CanHaveKeyFocus() const override;
  bool WantsTabKeyFocus() const override;
  void PostGetKeyFocus() override;
  void PostGiveUpKeyFocus() override;

 private:
  bool PassOn(const qynui::MouseEvent& event);
};
inline constexpr ImplementationID kQYControlEventHandlerImpl = NamedID("QYControlEventHandler");

// A widget may have any of these.

/// In place of the resource's tip.
class ITip : public IKvUnknown {
 public:
  static constexpr KvIID kIID = NamedID("ITip");

  /// Empty for none.
  virtual KvString GetTipText() const = 0;
};

/// The pointer is over a widget while it is over any of its descendants. `RollIn` comes as it arrives, `RollMove` at
/// each move of the pointer while it is over the widget, the move that brought it there included, and `RollOut` as it
/// leaves. A widget that comes under a pointer at rest, as rows do when a list scrolls, rolls in without a move, and
/// has its first `RollMove` when the pointer moves.
class IMouseRollOver : public IKvUnknown {
 public:
  static constexpr KvIID kIID = NamedID("IMouseRollOver");

  virtual void RollIn() = 0;
  virtual void RollMove() = 0;
  virtual void RollOut() = 0;
};

class ICursorProvider : public IKvUnknown {
 public:
  static constexpr KvIID kIID = NamedID("ICursorProvider");

  virtual qynui::Cursor GetCursor() const = 0;
};
