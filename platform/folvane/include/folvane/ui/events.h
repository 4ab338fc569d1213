#pragma once

#include <string>

#include "folvane/object/geometry.h"

namespace qynui {

struct Modifiers {
  bool shift = false;
  bool command = false;  ///< Ctrl.
  bool option = false;   ///< Alt.

  bool operator==(const Modifiers&) const = default;
};

enum class Key {
  kCharacter,  ///< Any key that is not named here.
  kReturn,     ///< Also Enter.
  kEscape,
  kTab,
  kSpace,
  kBackspace,
  kDelete,
  kLeft,
  kRight,
  kUp,
  kDown,
  kHome,
  kEnd,
  kPageUp,
  kPageDown,
};

/// A key press.
struct KeyEvent {
  Key key = Key::kCharacter;
  char32_t character = 0;  ///< For shortcuts: the key's own character, in lower case.
  Modifiers modifiers;
  std::string text;  ///< What the press types; empty with Ctrl or Alt.

  bool IsCommand(char32_t letter) const { return character == letter && modifiers == Modifiers{.command = true}; }
};

struct MouseEvent {
  enum class Action {
    kDown,
    kDrag,  ///< Goes, like `kUp`, to the node that handled `kDown`.
    kUp,
    kMove,
    kWheel,
  };

  Action action = Action::kMove;
  KvPoint position;  ///< Global.
  Modifiers modifiers;
  int clicks = 1;  ///< Of a press, and of what follows it: 2 for the second press of a double click.
  int wheel = 0;   ///< Notches; positive is away from the user.

  /// Of a press or a release. Only the left button works the controls.
  enum class Button { kLeft, kMiddle, kRight };
  Button button = Button::kLeft;

  bool IsLeftButton() const { return button == Button::kLeft; }
};

enum class Cursor { kArrow, kText, kHand };

}  // namespace qynui
