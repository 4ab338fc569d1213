#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "folvane/fontmenu/font_tree.h"

struct FontHierarchyNode {
  FontRowID id = 0;
  FontRowID parent = 0;
  std::vector<FontRowID> children;
};

/// A two-level tree of the rows of a font list: a map from row to node. A missing node answers 0.
///
/// Filters build one on every keystroke, so the map is a table indexed by row. Identifiers must be positions in a list.
class FontHierarchy {
 public:
  static constexpr FontRowID kRoot = 0xFFFFFFFF;
  static constexpr FontRowID kParentOfRoot = 0xFFFFFFFE;

  /// A node that exists keeps its parent, but is appended all the same. Of missing parents only the root is made.
  void AddNode(FontRowID id, FontRowID parent) {
    Insert(id, parent);
    if (parent == kRoot) Insert(kRoot, kParentOfRoot);
    if (FontHierarchyNode* node = Find(parent)) node->children.push_back(id);
  }

  /// Its children stay, without a parent.
  void RemoveNode(FontRowID id) { RemoveRange(id, id); }

  /// Removes the nodes from `first` to `last`, both included.
  void RemoveRange(FontRowID first, FontRowID last) {
    const auto goes = [&](FontRowID id) { return first <= id && id <= last; };
    for (FontHierarchyNode& node : nodes_) {
      std::erase_if(node.children, [&](FontRowID child) { return goes(child) && GetParent(child) == node.id; });
    }
    std::erase_if(nodes_, [&](const FontHierarchyNode& node) { return goes(node.id); });
    std::ranges::fill(slots_, kNoSlot);
    for (std::uint32_t slot = 0; slot < nodes_.size(); ++slot) slots_[KeyOf(nodes_[slot].id)] = slot;
  }

  void Clear() {
    nodes_.clear();
    slots_.clear();
  }

  bool Contains(FontRowID id) const { return Find(id) != nullptr; }

  /// Valid until the hierarchy changes.
  std::span<const FontRowID> GetChildren(FontRowID parent) const {
    const FontHierarchyNode* node = Find(parent);
    return node ? node->children : std::span<const FontRowID>();
  }

  std::int32_t GetChildCount(FontRowID parent) const { return std::ssize(GetChildren(parent)); }

  FontRowID GetNthChild(std::int32_t index, FontRowID parent) const {
    return index >= 0 && index < GetChildCount(parent) ? GetChildren(parent)[index] : 0;
  }

  /// -1 when `child` is not among the children of `parent`.
  std::int32_t GetChildIndex(FontRowID child, FontRowID parent) const {
    const auto children = GetChildren(parent);
    const auto found = std::ranges::find(children, child);
    return found == children.end() ? -1 : found - children.begin();
  }

  FontRowID GetParent(FontRowID id) const {
    const FontHierarchyNode* node = Find(id);
    return node ? node->parent : 0;
  }

 private:
  static constexpr std::uint32_t kNoSlot = 0xFFFFFFFF;

  /// The root wraps round to 0.
  static std::uint32_t KeyOf(FontRowID id) { return id + 1; }

  const FontHierarchyNode* Find(FontRowID id) const {
    const std::uint32_t key = KeyOf(id);
    return key < slots_.size() && slots_[key] != kNoSlot ? &nodes_[slots_[key]] : nullptr;
  }

  FontHierarchyNode* Find(FontRowID id) { return const_cast<FontHierarchyNode*>(std::as_const(*this).Find(id)); }

  void Insert(FontRowID id, FontRowID parent) {
    const std::size_t key = KeyOf(id);
    if (key >= slots_.size()) slots_.resize(std::max(key + 1, 2 * slots_.size()), kNoSlot);
    if (slots_[key] != kNoSlot) return;
    slots_[key] = nodes_.size();
    nodes_.push_back({id, parent, {}});
  }

  std::vector<FontHierarchyNode> nodes_;
  std::vector<std::uint32_t> slots_;  ///< By key: where the node is in `nodes_`.
};
