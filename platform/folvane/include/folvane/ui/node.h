#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "folvane/ui/events.h"
#include "folvane/ui/painter.h"

// The one user-interface tree. Nodes paint and take input; a host widget is a boss whose view hosts one of them.
// User-interface thread only. Setting anything from code repaints as needed and fires no user handler.

namespace qynui {

class UI_Node;
using NodePtr = std::shared_ptr<UI_Node>;

/// The widget that hosts a node. Input goes to it instead of to the node, and its event handler passes it on.
class UI_NodeHost {
 public:
  virtual void DrawNode(Painter& painter) = 0;
  virtual bool HandleMouse(const MouseEvent& event) = 0;
  virtual bool HandleKey(const KeyEvent& event) = 0;
  virtual void HandleFocus(bool gained) = 0;
  virtual void HandleHover(bool entered) = 0;
  /// The pointer moved while over the node.
  virtual void HandleHoverMove() = 0;
  virtual bool CanHaveFocus() const = 0;
  virtual bool IsTabStop() const = 0;
  virtual KvString GetTip() const = 0;
  virtual Cursor GetCursor() const = 0;

 protected:
  ~UI_NodeHost() = default;
};

/// The edges that keep their distance from the parent's right and bottom when it is resized.
struct Anchor {
  bool left = false, top = false, right = false, bottom = false;
};
inline constexpr Anchor kAnchorRight{.left = true, .right = true};
inline constexpr Anchor kStretchWidth{.right = true};
inline constexpr Anchor kStretchBoth{.right = true, .bottom = true};

enum class FocusReason { kAdvance, kMnemonic, kPointer, kProgram };

/// A rectangle in its parent, drawn before its children and clipping them. Always owned by a `std::shared_ptr`.
class UI_Node : public std::enable_shared_from_this<UI_Node> {
 public:
  UI_Node() = default;
  UI_Node(const UI_Node&) = delete;
  UI_Node& operator=(const UI_Node&) = delete;
  virtual ~UI_Node();

  // The tree

  UI_Node* UI_GetParent() const { return parent_; }
  std::span<const NodePtr> UI_GetChildren() const { return children_; }

  /// Takes the child from its former parent. Later children lie on top.
  void UI_AddChild(NodePtr child, std::optional<std::size_t> position = {});
  void UI_RemoveChild(UI_Node& child);

  /// Creates a child: `auto& label = UI_Add<UI_StaticText>(frame, "Size"_key);`.
  template <class Node, class... Arguments>
  Node& UI_Add(const KvRect& frame, Arguments&&... arguments) {
    const auto child = std::make_shared<Node>(std::forward<Arguments>(arguments)...);
    child->UI_SetLocalRectF(frame);
    UI_AddChild(child);
    return *child;
  }

  /// This node or the nearest ancestor of that class.
  template <class Node>
  Node* UI_FindEnclosing() {
    auto* self = dynamic_cast<Node*>(this);
    return self || !parent_ ? self : parent_->UI_FindEnclosing<Node>();
  }

  /// True for this node and its descendants.
  bool UI_Contains(const UI_Node* node) const;

  /// The name by which scripts address it.
  const std::string& UI_GetNodeID() const { return name_; }
  void UI_SetNodeID(std::string name) { name_ = std::move(name); }

  UI_NodeHost* UI_GetHost() const { return host_; }
  void UI_SetHost(UI_NodeHost* host) { host_ = host; }

  // Geometry

  /// In the parent's coordinates.
  const KvRect& UI_GetLocalRectF() const { return frame_; }
  void UI_SetLocalRectF(const KvRect& frame);
  void UI_SetAnchor(Anchor anchor) { anchor_ = anchor; }

  /// In its own coordinates.
  KvRect UI_GetBounds() const { return frame_.MovedTo({}); }
  KvRect UI_GetGlobalRect() const;
  KvPoint UI_FromGlobal(KvPoint point) const { return point - UI_GetGlobalRect().Origin(); }

  // State

  virtual void UI_Show(bool show);
  virtual bool UI_IsShown() const { return shown_; }

  /// On the screen: it and all its ancestors are shown, up to the desktop.
  bool UI_IsVisible() const;

  void UI_Enable(bool enable);
  bool UI_IsSelfEnabled() const { return enabled_; }

  /// It or an ancestor is disabled. It then gets no input but hover.
  virtual bool UI_IsDisabled() const { return !enabled_ || (parent_ && parent_->UI_IsDisabled()); }

  /// The pointer is over it or a descendant.
  bool UI_IsHovered() const;

  /// It handled the press of the button that is still down.
  bool UI_IsPressed() const;

  void UI_SetToolTip(KvString tip) { tip_ = std::move(tip); }
  void UI_SetBackground(std::optional<KvColor> color);

  void UI_Invalidate() { UI_Invalidate(UI_GetBounds()); }
  void UI_Invalidate(const KvRect& rect);

  // Focus

  bool UI_HasKeyboardFocus() const;
  virtual bool UI_GainKeyboardFocus(FocusReason reason = FocusReason::kProgram);

  /// Leaves the keys to nobody, when it has them. The host asks this of a focus that it can no longer use.
  virtual void UI_LoseKeyboardFocus();
  virtual bool UI_WantsKeyboardFocus() const { return false; }
  virtual bool UI_WantsKeyboardFocusFromAdvance() const { return true; }

  // Mnemonics: the key that, with Alt, reaches the control from anywhere in its window.

  /// Lower case; 0 for none.
  char32_t GetMnemonicKeyCode() const { return mnemonic_; }
  void UI_SetMnemonic(char32_t key) { mnemonic_ = key; }
  bool AllowMnemonics() const { return mnemonic_ != 0; }

  /// The key alone will do, as where nothing in the window takes typing.
  virtual bool UI_CanGainSingleKeyMnemonicFocus() const { return false; }

  /// Alt is down: a control that draws its label marks the mnemonic in it while Alt is held.
  void UI_TurnOnMnemonicDisplay() { mnemonicShown_ = true; }
  bool UI_IsMnemonicDisplayOn() const;

  /// Every ancestor is shown, up to the desktop, whatever the node's own flag.
  bool UI_AreAllParentsVisible() const;

  // What a kind of node overrides. An event that is not handled goes on to the parent.

  virtual void UI_Draw(Painter& painter);
  virtual bool UI_DoMouseEvent(const MouseEvent&) { return false; }
  virtual bool UI_DoKeyboardEvent(const KeyEvent&) { return false; }

  /// Every visible node of the topmost window is offered each key before the focus gets it.
  virtual bool UI_DoPreKeyboardEvent(const KeyEvent&) { return false; }

  /// Key presses reach every node on their way. The other keyboard events, a key's release, take the same way but
  /// only to the nodes that want them; they never move the focus, close a window or run a shortcut.
  virtual bool UI_WantsAllKeyboardEvents() const { return false; }

  virtual void UI_FocusChanged(bool /*gained*/) {}
  virtual void UI_HoverChanged(bool /*entered*/) {}
  virtual void UI_SizeChanged(const KvRect& /*frame*/) {}
  virtual KvString UI_GetToolTip() const { return tip_; }
  virtual Cursor UI_GetCursor() const { return Cursor::kArrow; }

  // What a script sees.

  /// What it shows, one line for each row. By default the lines of its shown children.
  virtual std::vector<std::string> UI_Describe() const;

  struct ItemPlace {
    KvRect rect;              ///< Global.
    UI_Node* node = nullptr;  ///< Where the row is a node of its own.
  };

  /// Scrolls the first row with this text into view, as a person looking for it would.
  virtual std::optional<ItemPlace> UI_RevealItem(const std::string& text);

 private:
  UI_Node* parent_ = nullptr;
  UI_NodeHost* host_ = nullptr;
  std::vector<NodePtr> children_;
  KvRect frame_;
  std::optional<KvColor> background_;
  std::string name_;
  KvString tip_;
  Anchor anchor_;
  char32_t mnemonic_ = 0;
  mutable bool mnemonicShown_ = false;
  bool shown_ = true;
  bool enabled_ = true;
};

/// A node that only groups others.
using UI_SubView = UI_Node;

/// The area that windows can use, in global coordinates.
KvRect GetScreenRect();

/// Those of the event that is being handled.
Modifiers GetCurrentModifiers();

KvPoint GetPointerPosition();

/// While a press is being handled: waits until the pointer has moved away, or the button is released or held still.
/// The events stay in the queue.
bool IsUserStartingDrag(const MouseEvent& press);

/// The node with the keyboard focus, or null.
UI_Node* GetFocus();

/// A modal window runs its own loop within the outer one, as a message box does.
bool IsInModalRun();

/// A dialog or a popup above the node's window takes the input, so neither the pointer nor the keys reach it.
bool IsInputBlockedFor(const UI_Node& node);

/// The key of a press as mnemonics name it: its character in lower case, also where the press only types it.
char32_t GetKeyCode(const KeyEvent& event);

/// Once the key press being handled has done its action: drops the key events that came meanwhile.
void FlushPostActionKeyEvents();

}  // namespace qynui
