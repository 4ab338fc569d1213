#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <variant>

#include "folvane/object/timer.h"
#include "folvane/ui/window.h"

struct _cairo_surface;

namespace qynui {

using InputEvent = std::variant<MouseEvent, KeyEvent>;

/// Where input comes from: the real window, or a script. It only posts events and never dispatches them, so a modal
/// loop goes on pulling from it just as the outer loop did.
class InputSource {
 public:
  virtual ~InputSource() = default;

  /// Called when the queue is empty and no work is due: paints, and then posts something, waits or quits.
  virtual void Pump() = 0;

  /// Posts what the user does within that time. False when nothing came.
  virtual bool AwaitInput(std::chrono::milliseconds /*limit*/) { return false; }
};

/// The root of the tree, with the one event loop, the one focus and the pixels. Its first child is the main window's
/// content; the others are windows. One at a time.
///
/// The tree, its events and its windows are in units. A screen of high density has `scale` pixels to the unit each
/// way: the pixels are that many more, and everything is drawn at their resolution.
class Desktop final : public UI_Node {
 public:
  explicit Desktop(KvPoint size, KvReal scale = 1);
  ~Desktop() override;

  /// Null when there is none.
  static Desktop* Current();

  /// Runs until `Quit`, which also ends every modal loop.
  void Run(InputSource& source);
  void RunUntil(const std::function<bool()>& done);

  /// `UI_Window::RunModal` counts its loops here.
  void CountModalRun(int change) { modalRuns_ += change; }
  bool IsInModalRun() const { return modalRuns_ > 0; }
  void Quit() { quitting_ = true; }

  /// A source posts `kMove`; while a node holds the pointer, it gets that as `kDrag`.
  void Post(InputEvent event) {
    queue_.push_back(std::move(event));
    ++posted_;
  }

  /// Gets the keys that nobody handled, unless a dialog is open.
  void SetShortcutHandler(std::function<bool(const KeyEvent&)> handler) { shortcuts_ = std::move(handler); }

  /// Pixels to the unit.
  KvReal GetScale() const { return scale_; }

  /// Brings the pixels up to date and answers the part that changed, in units, on whole pixels.
  KvRect Paint();
  _cairo_surface* Surface() const { return surface_.get(); }

  /// The pixels of the surface that an area covers, rounded outwards.
  KvRect ToPixels(const KvRect& area) const;
  void AddDamage(const KvRect& global) { damage_ = damage_.Union(global); }

  /// Topmost last.
  std::vector<std::shared_ptr<UI_Window>> Windows() const;
  void CloseAllWindows();

  /// The deepest node that input at this point would reach; null where a window blocks it.
  UI_Node* NodeAt(KvPoint point);

  UI_Node* Focus() const { return focus_.lock().get(); }
  bool FocusIsFromKeyboard() const { return focusFromKeyboard_; }
  void SetFocus(UI_Node* node, FocusReason reason);

  /// Drops the key events that came while the key press being handled did its work, as a dialog that it ran was open.
  void FlushPostActionKeyEvents();

  UI_Node* Hovered() const { return hovered_.empty() ? nullptr : hovered_.front().lock().get(); }
  UI_Node* Captor() const { return captor_.lock().get(); }
  KvPoint Pointer() const { return pointer_; }
  Modifiers CurrentModifiers() const { return modifiers_; }
  Cursor CurrentCursor() const;
  bool PeekIsDrag(const MouseEvent& press);

  /// The tool tip on the screen; empty for none.
  const KvString& ShownTip() const { return tip_; }

  void UI_SizeChanged(const KvRect& frame) override;

 private:
  void Dispatch(const MouseEvent& event);
  void Dispatch(const KeyEvent& event);
  bool DismissWindowsOutside(KvPoint point);
  void WindowsFollowSize();
  void AdvanceFocus(int direction);
  /// True when the pointer now hovers other nodes than before.
  bool UpdateHover();
  void ShowTip();
  void HideTip();
  void PaintTip(Painter& painter) const;

  KvReal scale_;
  std::shared_ptr<_cairo_surface> surface_;
  KvRect damage_;

  InputSource* source_ = nullptr;
  std::deque<InputEvent> queue_;
  // The events ever posted and ever taken, so that the one at place i of the queue is the (taken_ + i)th.
  std::uint64_t posted_ = 0;
  std::uint64_t taken_ = 0;
  std::optional<std::uint64_t> pressedAt_;  ///< The events posted before the key press being handled began.
  std::function<bool(const KeyEvent&)> shortcuts_;
  bool quitting_ = false;
  int modalRuns_ = 0;

  KvPoint pointer_{-1, -1};
  Modifiers modifiers_;
  bool buttonDown_ = false;
  std::weak_ptr<UI_Node> captor_;
  std::vector<std::weak_ptr<UI_Node>> hovered_;  ///< Deepest first.
  std::weak_ptr<UI_Node> focus_;
  bool focusFromKeyboard_ = false;

  Timer tipTimer_;
  KvString tip_;
  KvRect tipRect_;
};

/// By the node's widget where it has one.
bool CanTakeFocus(const UI_Node& node);

/// The nodes in and below `root` that Tab stops at, in order.
std::vector<UI_Node*> TabStops(UI_Node& root);

inline constexpr KvReal kShadowWidth = 12;

}  // namespace qynui
