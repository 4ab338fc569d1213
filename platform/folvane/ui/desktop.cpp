/*
 * Queued input is taken one event at a time and routed over a tree of nodes, first to the content
 * of sticky windows at the top of the stack, then to the node under the pointer or with the focus,
 * and from there up through its ancestors. The loop can be entered again from within a handler,
 * and nested loops share the queue, the focus, the hover path and the pointer's captor. So state
 * is updated before handlers are called and checked again after them. Nodes are remembered weakly
 * and locked for as long as handlers run.
 */
#include "folvane/ui/desktop.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "folvane/object/event_loop.h"
#include "folvane/ui/event_overrider.h"
#include "folvane/ui/value_controls.h"

namespace qynui {
namespace {

using namespace std::chrono_literals;
using Action = MouseEvent::Action;

constexpr auto kTipDelay = 600ms;
constexpr auto kDragDecisionTime = 300ms;
constexpr KvReal kDragDistance = 4;
// Bounds the work done between two events, so that work which keeps putting off more work cannot
// hold up input and painting.
constexpr int kWorkRounds = 4;

Desktop* current = nullptr;

/// The node and its ancestors. Holding them keeps them alive, whatever their handlers close.
std::vector<NodePtr> PathFrom(UI_Node* node) {
  std::vector<NodePtr> path;
  for (; node; node = node->UI_GetParent()) path.push_back(node->shared_from_this());
  return path;
}

// `inParent` is in the coordinates of the node's parent, so each level subtracts its own origin:
// for a node at (10, 20), the point (15, 25) reaches its children as (5, 5). Later children lie on
// top and are tried first. A child is not found where it sticks out of its parent.
UI_Node* HitTest(UI_Node& node, KvPoint inParent) {
  if (!node.UI_IsShown() || !node.UI_GetLocalRectF().Contains(inParent)) return nullptr;
  const auto children = node.UI_GetChildren();
  for (auto child = children.rbegin(); child != children.rend(); ++child) {
    if (UI_Node* hit = HitTest(**child, inParent - node.UI_GetLocalRectF().Origin())) return hit;
  }
  return &node;
}

bool Deliver(UI_Node& node, const MouseEvent& event) {
  return node.UI_GetHost() ? node.UI_GetHost()->HandleMouse(event) : node.UI_DoMouseEvent(event);
}

// A release reaches only nodes that ask for all keyboard events.
bool Takes(const UI_Node& node, const KeyEvent& event) { return event.IsPress() || node.UI_WantsAllKeyboardEvents(); }

bool Deliver(UI_Node& node, const KeyEvent& event) {
  if (!Takes(node, event)) return false;
  return node.UI_GetHost() ? node.UI_GetHost()->HandleKey(event) : node.UI_DoKeyboardEvent(event);
}

/// Answers the node that handled the event.
NodePtr Bubble(UI_Node* first, const auto& event) {
  for (const NodePtr& node : PathFrom(first)) {
    // A disabled node is passed over, but its ancestors still get the event.
    if (!node->UI_IsDisabled() && Deliver(*node, event)) return node;
  }
  return nullptr;
}

// Goes from parent to children and stops at the first node that uses the event up. A hidden node
// cuts off its whole subtree.
bool OfferEarly(const NodePtr& node, const KeyEvent& event) {
  if (!node->UI_IsShown()) return false;
  // A copy, since a handler may add or remove children while they are being walked.
  const std::vector children(node->UI_GetChildren().begin(), node->UI_GetChildren().end());
  return (Takes(*node, event) && node->UI_DoPreKeyboardEvent(event)) ||
         std::ranges::any_of(children, [&](const NodePtr& child) { return OfferEarly(child, event); });
}

void TellFocus(UI_Node& node, bool gained) {
  // A field's box shows the focus of the edit inside it.
  (node.UI_GetParent() && dynamic_cast<UI_FieldBox*>(node.UI_GetParent()) ? *node.UI_GetParent() : node)
      .UI_Invalidate();
  node.UI_GetHost() ? node.UI_GetHost()->HandleFocus(gained) : node.UI_FocusChanged(gained);
}

void TellHover(UI_Node& node, bool entered) {
  node.UI_HoverChanged(entered);
  if (node.UI_GetHost()) node.UI_GetHost()->HandleHover(entered);
}

/// Holding them keeps them alive, whatever their hosts do.
void TellHoverMove(const std::vector<std::weak_ptr<UI_Node>>& hovered) {
  std::vector<NodePtr> nodes;
  for (const auto& node : hovered) nodes.push_back(node.lock());
  for (const NodePtr& node : nodes) {
    if (node && node->UI_GetHost()) node->UI_GetHost()->HandleHoverMove();
  }
}

bool BlocksInput(const std::shared_ptr<UI_Window>& window) {
  return window->GetKind() == UI_Window::Kind::kDialog || window->GetKind() == UI_Window::Kind::kPopup;
}

bool IsSticky(const NodePtr& node) {
  const auto* window = dynamic_cast<const UI_Window*>(node.get());
  return window && window->GetKind() == UI_Window::Kind::kSticky;
}

/// Sticky windows lie below all others.
bool IsOverridden(std::vector<std::shared_ptr<UI_Window>> windows, const auto& event) {
  // Walks down from the top and ends at the first window that is not sticky, so a single dialog on
  // top keeps every overrider from being asked.
  for (; !windows.empty() && IsSticky(windows.back()); windows.pop_back()) {
    const auto content = windows.back()->UI_GetChildren();
    auto* overrider = content.empty() ? nullptr : dynamic_cast<EventOverrider*>(content.front().get());
    // The list was made before any handler ran, and an overrider asked earlier may have closed
    // this window.
    if (overrider && windows.back()->IsOpen() && overrider->Override(event)) return true;
  }
  return false;
}

}  // namespace

bool CanTakeFocus(const UI_Node& node) {
  return !node.UI_IsDisabled() &&
         (node.UI_GetHost() ? node.UI_GetHost()->CanHaveFocus() : node.UI_WantsKeyboardFocus());
}

// Parents come before their children. A hidden node drops its whole subtree, while a node that
// cannot take the focus drops only itself.
std::vector<UI_Node*> TabStops(UI_Node& root) {
  if (!root.UI_IsShown()) return {};
  std::vector<UI_Node*> stops;
  if (CanTakeFocus(root) &&
      (root.UI_GetHost() ? root.UI_GetHost()->IsTabStop() : root.UI_WantsKeyboardFocusFromAdvance()))
    stops.push_back(&root);
  for (const NodePtr& child : root.UI_GetChildren()) std::ranges::copy(TabStops(*child), std::back_inserter(stops));
  return stops;
}

Desktop::Desktop(KvPoint size, KvReal scale) : scale_(scale) {
  current = this;
  UI_SetLocalRectF(KvRect::At({}, size));
}

Desktop::~Desktop() { current = nullptr; }

Desktop* Desktop::Current() { return current; }

void Desktop::Run(InputSource& source) {
  const auto restore = ScopedValue(source_, &source);
  quitting_ = false;
  RunUntil([] { return false; });
}

void Desktop::RunUntil(const std::function<bool()>& done) {
  // A loop started from a press handler will see the release itself, so the node that held the
  // pointer must not go on getting drags.
  captor_.reset();
  while (source_ && !quitting_ && !done()) {
    if (queue_.empty()) {
      source_->Pump();
    } else {
      const InputEvent event = std::move(queue_.front());
      // The event leaves the queue and is counted before it is dispatched, because its handler may
      // run a nested loop that takes the events after it from the same queue.
      queue_.pop_front();
      ++taken_;
      std::visit([this](const auto& input) { Dispatch(input); }, event);
    }
    // Work that work has put off, such as a layout, is also due before the next painting.
    for (int round = 0; round < kWorkRounds && !done() && event_loop::RunDueWork();) ++round;
  }
}

std::vector<std::shared_ptr<UI_Window>> Desktop::Windows() const {
  std::vector<std::shared_ptr<UI_Window>> windows;
  for (const NodePtr& child : UI_GetChildren()) {
    if (auto window = std::dynamic_pointer_cast<UI_Window>(child)) windows.push_back(std::move(window));
  }
  return windows;
}

void Desktop::CloseAllWindows() {
  for (auto windows = Windows(); !windows.empty(); windows.pop_back()) windows.back()->Close();
}

// Goes down from the topmost window to the one that holds the hit. With a popup open, a point on
// the main content answers null, since the popup is passed on the way, while a point in the popup
// ends the walk at once.
UI_Node* Desktop::NodeAt(KvPoint point) {
  UI_Node* hit = HitTest(*this, point);
  for (auto windows = Windows(); !windows.empty() && !windows.back()->IsInside(hit); windows.pop_back()) {
    if (BlocksInput(windows.back())) return nullptr;
  }
  return hit;
}

// True when the press is used up and must reach no node. A press beside a popup closes the popup
// and does nothing else; one beside a dialog leaves the dialog open and is dropped. The plain hit
// test is used because `NodeAt` would answer null in both cases.
bool Desktop::DismissWindowsOutside(KvPoint point) {
  const auto hit = PathFrom(HitTest(*this, point));
  bool swallowed = false;
  for (auto windows = Windows(); !windows.empty(); windows.pop_back()) {
    UI_Window& window = *windows.back();
    if (!hit.empty() && window.IsInside(hit.front().get())) break;
    if (window.GetKind() == UI_Window::Kind::kDialog) return true;
    if (window.GetKind() != UI_Window::Kind::kSticky) window.Dismiss();
    swallowed = swallowed || window.GetKind() == UI_Window::Kind::kPopup;
  }
  return swallowed;
}

/// A new size moves what the popups were opened from, so they close, as they would at a press on the window's edge.
/// Below a dialog nothing closes, since the dialog is still at work for them. Dialogs stay in the middle, and the rest
/// on the screen.
void Desktop::WindowsFollowSize() {
  bool underDialog = false;
  for (auto windows = Windows(); !windows.empty(); windows.pop_back()) {
    UI_Window& window = *windows.back();
    // The list is a snapshot, and dismissing a window above may have closed this one too.
    if (!window.IsOpen()) continue;
    const UI_Window::Kind kind = window.GetKind();
    if (kind == UI_Window::Kind::kDialog) {
      window.Open(UI_Window::PlaceCentered(window.UI_GetBounds().Size()));
      underDialog = true;
    } else if (kind == UI_Window::Kind::kSticky || underDialog) {
      window.Open(window.UI_GetLocalRectF());
    } else {
      window.Dismiss();
    }
  }
}

void Desktop::Dispatch(const MouseEvent& event) {
  pointer_ = event.position;
  modifiers_ = event.modifiers;
  UpdateHover();
  if (event.action == Action::kMove) TellHoverMove(hovered_);
  if (event.action != Action::kMove) HideTip();

  if (IsOverridden(Windows(), event)) {
    // The overrider may have changed what lies under the pointer.
    UpdateHover();
    return;
  }

  const NodePtr captor = captor_.lock();
  if (!event.IsLeftButton()) {
    // Another button works no control, but its press closes what lies outside it, as any press does; not while the
    // left button holds the pointer for a drag.
    if (event.action == Action::kDown && !buttonDown_) DismissWindowsOutside(pointer_);
  } else if (event.action == Action::kDown) {
    buttonDown_ = true;
    if (!DismissWindowsOutside(pointer_)) {
      const NodePtr handler = Bubble(NodeAt(pointer_), event);
      // The handler may have run a modal loop, which has seen the release.
      if (buttonDown_) captor_ = handler;
    }
  } else if (event.action == Action::kUp) {
    buttonDown_ = false;
    // Cleared before the release is delivered, so that a handler that runs a loop or asks for the
    // captor finds none.
    captor_.reset();
    if (captor) Deliver(*captor, event);
  } else if (event.action == Action::kMove && captor) {
    MouseEvent drag = event;
    drag.action = Action::kDrag;
    Deliver(*captor, drag);
  } else {
    Bubble(NodeAt(pointer_), event);
  }
  UpdateHover();
}

void Desktop::Dispatch(const KeyEvent& event) {
  // Notes how many events had been posted when this key began, which is what
  // `FlushPostActionKeyEvents` measures from. Nested loops set their own mark, and the outer one
  // comes back afterwards.
  const auto restore = ScopedValue(pressedAt_, posted_);
  modifiers_ = event.modifiers;
  if (event.IsPress()) {
    HideTip();
    if (IsOverridden(Windows(), event)) return;
  }
  const auto windows = Windows();
  const auto layers = UI_GetChildren();
  const auto top = std::find_if_not(layers.rbegin(), layers.rend(), IsSticky);
  if (top != layers.rend() && OfferEarly(NodePtr(*top), event)) return;
  // The focus is read only now, since the early handlers may have moved it.
  if (UI_Node* focus = Focus(); focus && focus->UI_IsVisible() && Bubble(focus, event)) return;
  if (!event.IsPress()) return;

  const bool inDialog = std::ranges::count(windows, UI_Window::Kind::kDialog, &UI_Window::GetKind) > 0;
  if (event.key == Key::kTab) {
    AdvanceFocus(event.modifiers.shift ? -1 : 1);
  } else if (event.key == Key::kEscape && !windows.empty()) {
    windows.back()->Dismiss();
  } else if (!inDialog && shortcuts_) {
    shortcuts_(event);
  }
}

void Desktop::SetFocus(UI_Node* node, FocusReason reason) {
  const NodePtr next = node ? node->shared_from_this() : nullptr;
  const NodePtr former = std::exchange(focus_, next).lock();
  // A change made by the program says nothing about the device in use, so the flag keeps its
  // value.
  if (reason != FocusReason::kProgram) focusFromKeyboard_ = reason != FocusReason::kPointer;
  if (former == next) return;
  // Only for Tab: what the pointer presses must not move away under it.
  if (next && reason == FocusReason::kAdvance) RevealInScrollViews(*next);
  if (former) TellFocus(*former, false);
  // The handler that was told of the loss may have moved the focus on; then this node never had it
  // as far as others can see, and is not told.
  if (next && Focus() == node) TellFocus(*next, true);
}

void Desktop::FlushPostActionKeyEvents() {
  // A modal loop within the press may have taken some of them already.
  const std::uint64_t first = pressedAt_ && *pressedAt_ > taken_ ? *pressedAt_ - taken_ : 0;
  if (!pressedAt_ || first >= queue_.size()) return;
  const auto later = queue_.begin() + static_cast<std::ptrdiff_t>(first);
  const auto kept = std::remove_if(later, queue_.end(),
                                   [](const InputEvent& event) { return std::holds_alternative<KeyEvent>(event); });
  // Keeps `posted_ - taken_` equal to the length of the queue, on which the places computed above
  // depend.
  posted_ -= queue_.end() - kept;
  queue_.erase(kept, queue_.end());
}

void Desktop::AdvanceFocus(int direction) {
  UI_Node* scope = Focus() ? Focus()->UI_FindEnclosing<UI_Window>() : nullptr;
  if (!scope && UI_GetChildren().empty()) return;
  const auto stops = TabStops(scope ? *scope : *UI_GetChildren().front());
  if (stops.empty()) return;
  const auto count = std::ssize(stops);
  const auto place = std::ranges::find(stops, Focus()) - stops.begin();
  // Without a focus among the stops, Tab starts at the first and Shift+Tab at the last. Adding
  // `count` keeps the remainder from going negative: from place 0 of 5, backwards gives (0 - 1 +
  // 5) % 5 = 4.
  const auto next = place == count ? (direction > 0 ? 0 : count - 1) : (place + direction + count) % count;
  stops[next]->UI_GainKeyboardFocus(FocusReason::kAdvance);
}

bool Desktop::UpdateHover() {
  const auto path = PathFrom(NodeAt(pointer_));
  std::vector<NodePtr> former;
  // A node that has died locks to null, which differs from any node in the path, so its loss
  // counts as a change.
  for (const auto& node : std::exchange(hovered_, {path.begin(), path.end()})) former.push_back(node.lock());
  if (former == path) return false;

  for (const NodePtr& node : former) {
    if (node && std::ranges::count(path, node) == 0) TellHover(*node, false);
  }
  // Entering is told from the outermost node inwards, leaving from the deepest outwards.
  for (auto node = path.rbegin(); node != path.rend(); ++node) {
    if (std::ranges::count(former, *node) == 0) TellHover(**node, true);
  }
  HideTip();
  if (!buttonDown_) tipTimer_.StartOnce(kTipDelay, [this] { ShowTip(); });
  return true;
}

Cursor Desktop::CurrentCursor() const {
  const UI_Node* node = Captor() ? Captor() : Hovered();
  if (!node || node->UI_IsDisabled()) return Cursor::kArrow;
  return node->UI_GetHost() ? node->UI_GetHost()->GetCursor() : node->UI_GetCursor();
}

bool Desktop::PeekIsDrag(const MouseEvent& press) {
  const auto deadline = std::chrono::steady_clock::now() + kDragDecisionTime;
  // Only looks at the queued events and leaves them there, to be dispatched later as usual.
  for (std::size_t seen = 0;; ++seen) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // Events already queued are judged even past the deadline; waiting starts only when all have
    // been seen. A source that answers true must have posted an event, since the next line reads
    // it.
    if (seen == queue_.size() && (!buttonDown_ || left <= 0ms || !source_->AwaitInput(left))) return false;
    const auto* event = std::get_if<MouseEvent>(&queue_[seen]);
    if (!event) continue;
    if (event->action == Action::kUp && event->IsLeftButton()) return false;
    const KvPoint moved = event->position - press.position;
    // The distance must be exceeded: a move by (3, 2) is about 3.6 and does not count, one by (4,
    // 1) is about 4.1 and does.
    if (std::hypot(moved.x, moved.y) > kDragDistance) return true;
  }
}

KvRect GetScreenRect() { return current ? current->UI_GetBounds() : KvRect(); }

Modifiers GetCurrentModifiers() { return current ? current->CurrentModifiers() : Modifiers(); }

KvPoint GetPointerPosition() { return current ? current->Pointer() : KvPoint(); }

bool IsUserStartingDrag(const MouseEvent& press) { return current && current->PeekIsDrag(press); }

UI_Node* GetFocus() { return current ? current->Focus() : nullptr; }

bool IsInModalRun() { return current && current->IsInModalRun(); }

// The same walk as in `NodeAt`, but for a given node, wherever the pointer is.
bool IsInputBlockedFor(const UI_Node& node) {
  if (!current) return false;
  for (auto windows = current->Windows(); !windows.empty() && !windows.back()->IsInside(&node); windows.pop_back()) {
    if (BlocksInput(windows.back())) return true;
  }
  return false;
}

char32_t GetKeyCode(const KeyEvent& event) {
  if (event.character != 0) return event.character;
  const bool oneLetter = event.text.size() == 1 && event.text[0] > ' ';
  // The text "A" gives 'a', while a space or text of several bytes gives 0. The cast is needed
  // because `tolower` is undefined for negative values.
  return oneLetter ? static_cast<char32_t>(std::tolower(static_cast<unsigned char>(event.text[0]))) : 0;
}

void FlushPostActionKeyEvents() {
  if (current) current->FlushPostActionKeyEvents();
}

}  // namespace qynui
