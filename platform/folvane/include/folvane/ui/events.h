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

/// The host's key codes. A key event names its key by one of these numbers.
enum class Key : int {
  kCharacter = 0,  ///< Any key that is not named here.
  kReturn = 1,     ///< Also Enter.
  kEscape = 2,
  kTab = 3,
  kSpace = 4,
  kBackspace = 5,
  kDelete = 6,
  kLeft = 7,
  kRight = 8,
  kUp = 9,
  kDown = 10,
  kHome = 11,
  kEnd = 12,
  kPageUp = 13,
  kPageDown = 14,
};

/// What a key did: a press, or the release that ends it.
struct KeyEvent {
  enum class Type : int {
    kPress = 1,    ///< Also each repeat of a held key.
    kRelease = 2,  ///< It types nothing.
  };

  Type type = Type::kPress;
  Key key = Key::kCharacter;
  char32_t character = 0;  ///< For shortcuts and releases: the key's own character, in lower case.
  Modifiers modifiers;
  std::string text;  ///< What the press types; empty with Ctrl or Alt.

  bool IsPress() const { return type == Type::kPress; }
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
