/*
 * Holds the tree of interface nodes: parentage, frames, visibility, focus and repainting. A parent
 * shares ownership of its children, while a child has only a plain pointer back, which is set and
 * cleared together with the list. Frames are relative to the parent, and changes send damage up
 * through the parents until it reaches the current desktop. A tree that does not hang from that
 * desktop counts as invisible and damages nothing.
 */
#include <algorithm>

#include "folvane/ui/desktop.h"

namespace qynui {

UI_Node::~UI_Node() {
  // Others may still own a child, which must not keep a pointer to a parent that is gone.
  for (const NodePtr& child : children_) child->parent_ = nullptr;
}

// The child leaves its former parent first, so within the same parent `position` counts the list
// without it. A position past the end appends.
void UI_Node::UI_AddChild(NodePtr child, std::optional<std::size_t> position) {
  if (child->parent_) child->parent_->UI_RemoveChild(*child);
  child->parent_ = this;
  child->UI_Invalidate();
  children_.insert(children_.begin() + std::min(position.value_or(children_.size()), children_.size()),
                   std::move(child));
}

void UI_Node::UI_RemoveChild(UI_Node& child) {
  // From the end, so that emptying a long list is not quadratic.
  const auto found =
      std::find_if(children_.rbegin(), children_.rend(), [&](const NodePtr& node) { return node.get() == &child; });
  if (found == children_.rend()) return;
  // Damage travels through `parent_`, so it has to be reported before the link is cut.
  child.UI_Invalidate();
  child.parent_ = nullptr;
  children_.erase(found.base() - 1);
}

bool UI_Node::UI_Contains(const UI_Node* node) const {
  while (node && node != this) node = node->parent_;
  return node != nullptr;
}

// Both the old and the new area are repainted. On a change of size each edge of a child moves by
// its anchor's share of the growth: if the parent grows by 50, a child from 10 to 90 with left 0
// and right 1 then reaches from 10 to 140. A mere move leaves the children's frames alone.
void UI_Node::UI_SetLocalRectF(const KvRect& frame) {
  if (frame == frame_) return;
  const KvPoint growth = frame.Size() - frame_.Size();
  UI_Invalidate();
  frame_ = frame;
  UI_Invalidate();
  if (growth == KvPoint()) return;

  // A child's new size may open or close windows, which are children of the desktop.
  const std::vector<NodePtr> children = children_;
  for (const NodePtr& child : children) {
    // A child may have been taken away by the resizing of one before it; the copied list only
    // keeps it alive.
    if (child->parent_ != this) continue;
    const auto [left, top, right, bottom] = child->frame_;
    const Anchor& follows = child->anchor_;
    child->UI_SetLocalRectF({left + follows.left * growth.x, top + follows.top * growth.y,
                             right + follows.right * growth.x, bottom + follows.bottom * growth.y});
  }
  // Called after the anchors have been applied, so an override has the last word on where children
  // go.
  UI_SizeChanged(frame);
}

KvRect UI_Node::UI_GetGlobalRect() const {
  return parent_ ? frame_.MovedBy(parent_->UI_GetGlobalRect().Origin()) : frame_;
}

void UI_Node::UI_Show(bool show) {
  if (show == shown_) return;
  // Hidden nodes report no damage, so the first call counts when hiding and the second when
  // showing.
  UI_Invalidate();
  shown_ = show;
  UI_Invalidate();
}

bool UI_Node::UI_IsVisible() const {
  return UI_IsShown() && (parent_ ? parent_->UI_IsVisible() : this == Desktop::Current());
}

void UI_Node::UI_Enable(bool enable) {
  if (std::exchange(enabled_, enable) != enable) UI_Invalidate();
}

bool UI_Node::UI_IsHovered() const { return Desktop::Current() && UI_Contains(Desktop::Current()->Hovered()); }

bool UI_Node::UI_IsPressed() const { return Desktop::Current() && Desktop::Current()->Captor() == this; }

void UI_Node::UI_SetBackground(std::optional<KvColor> color) {
  if (std::exchange(background_, color) != color) UI_Invalidate();
}

// Cuts the area to the node's bounds at each level and passes it on in the parent's coordinates. A
// hidden node on the way up ends it.
void UI_Node::UI_Invalidate(const KvRect& rect) {
  const KvRect visible = rect.Intersection(UI_GetBounds());
  if (!shown_ || visible.IsEmpty()) return;
  if (!parent_) {
    if (this == Desktop::Current()) Desktop::Current()->AddDamage(visible);
    return;
  }
  // A window's shadow lies outside its bounds, so repainting the whole window includes that
  // margin. Damage to a part leaves the shadow as it is.
  const bool castsShadow = parent_ == Desktop::Current() && visible == UI_GetBounds();
  parent_->UI_Invalidate(
      (castsShadow ? visible.Inset(-kShadowWidth, -kShadowWidth) : visible).MovedBy(frame_.Origin()));
}

bool UI_Node::UI_HasKeyboardFocus() const { return GetFocus() == this; }

bool UI_Node::UI_GainKeyboardFocus(FocusReason reason) {
  // A visible node hangs from the current desktop, so after this check the desktop is known to
  // exist.
  if (!UI_IsVisible() || !CanTakeFocus(*this)) return false;
  Desktop::Current()->SetFocus(this, reason);
  return UI_HasKeyboardFocus();
}

void UI_Node::UI_LoseKeyboardFocus() {
  if (UI_HasKeyboardFocus()) Desktop::Current()->SetFocus(nullptr, FocusReason::kProgram);
}

// Asking also clears the flag once Alt is up, so pressing Alt again does not by itself bring the
// display back.
bool UI_Node::UI_IsMnemonicDisplayOn() const {
  // It lasts while Alt is held.
  return mnemonicShown_ = mnemonicShown_ && GetCurrentModifiers().option;
}

bool UI_Node::UI_AreAllParentsVisible() const { return parent_ ? parent_->UI_IsVisible() : this == Desktop::Current(); }

void UI_Node::UI_Draw(Painter& painter) {
  if (background_) painter.FillRect(UI_GetBounds(), *background_);
}

std::vector<std::string> UI_Node::UI_Describe() const {
  std::vector<std::string> lines;
  for (const NodePtr& child : children_) {
    if (child->UI_IsShown()) std::ranges::move(child->UI_Describe(), std::back_inserter(lines));
  }
  return lines;
}

std::optional<UI_Node::ItemPlace> UI_Node::UI_RevealItem(const std::string& text) {
  // Goes through a copy, since revealing an item may change the list of children.
  for (const NodePtr& child : std::vector(children_)) {
    if (auto place = child->UI_IsShown() ? child->UI_RevealItem(text) : std::nullopt) return place;
  }
  return std::nullopt;
}

}  // namespace qynui
