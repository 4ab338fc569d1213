/*
 * Supplies the rows of the OpenType menu to its tree view and draws them. The model holds the
 * preview items, the adapter presents them as a flat tree of one root with a child for each item,
 * and the widget manager turns each child into a checkbox row. The adapter queries the model from
 * its own object, so the two share that object. The items must be set before the tree asks for its
 * children.
 */
#include "menu_model.h"

#include "plugin/factory.h"

namespace {

// Dereferences the cast unchecked, so the node must hold an `OpenTypeContextNodeID`. The reference
// points into the node and must not outlive it.
const OpenTypeContextNodeID& Row(const NodeID& node) { return *node.As<OpenTypeContextNodeID>(); }

class OpenTypeContextMenuModel final : public CKvUnknown<IOpenTypeContextMenuModel> {
 public:
  using CKvUnknown::CKvUnknown;

  void SetItems(std::span<const OpenTypePreviewItem> items) override {
    items_.insert(items_.end(), items.begin(), items.end());
  }

  OpenTypePreviewItem GetItem(int index) const override {
    return index >= 0 && index < GetItemCount() ? items_[index] : OpenTypePreviewItem();
  }

  int GetItemCount() const override { return static_cast<int>(items_.size()); }

 private:
  std::vector<OpenTypePreviewItem> items_;
};
IMPLEMENTATION(OpenTypeContextMenuModel);

class OpenTypeContextTreeViewAdapter final : public CKvUnknown<ITreeViewHierarchyAdapter> {
 public:
  using CKvUnknown::CKvUnknown;

  NodeID GetRootNode() const override { return NodeID::Make<OpenTypeContextNodeID>(); }
  // The tree is one level deep: a row's parent is the root, and the root's own parent is the
  // invalid node.
  NodeID GetParentNode(const NodeID& node) const override { return Row(node).IsRoot() ? NodeID() : GetRootNode(); }

  std::int32_t GetNumChildren(const NodeID& node) const override {
    return Row(node).IsRoot() ? Model()->GetItemCount() : 0;
  }

  NodeID GetNthChild(const NodeID& parent, std::int32_t index) const override {
    // The node carries its own copy of the item, so a row can be filled in without going back to
    // the model.
    return Row(parent).IsRoot() ? NodeID::Make<OpenTypeContextNodeID>(index, Model()->GetItem(index)) : NodeID();
  }

  std::int32_t GetChildIndex(const NodeID& parent, const NodeID& child) const override {
    return Row(parent).IsRoot() ? Row(child).index : -1;
  }

 private:
  Ref<IOpenTypeContextMenuModel> Model() const { return Query<IOpenTypeContextMenuModel>(this); }
};
IMPLEMENTATION(OpenTypeContextTreeViewAdapter);

class OpenTypeContextTreeViewMgr final : public CTreeViewWidgetMgr {
 public:
  using CTreeViewWidgetMgr::CTreeViewWidgetMgr;

  Ref<IControlView> CreateWidgetForNode(const NodeID&) const override {
    return CreateWidgetNoInit(kOpenTypeMenuRowView);
  }

  RsrcID GetWidgetTypeForNode(const NodeID&) const override { return kOpenTypeMenuRowType; }
  KvReal GetNodeWidgetHeight(const NodeID&) const override { return kOpenTypeMenuRowHeight; }

  // The row is created without content, so its state and label are set here, from the item in the
  // node.
  void ApplyNodeIDToWidget(const NodeID& node, IControlView& row) const override {
    CTreeViewWidgetMgr::ApplyNodeIDToWidget(node, row);
    const OpenTypePreviewItem& item = Row(node).item;
    const Ref checkbox = FindWidget<ITriStateControlData>(row, kOpenTypeCheckboxWidgetID);
    // A state that is neither off nor on shows as mixed, which stands for a selection that has the
    // feature in part.
    checkbox->SetState(item.state == FeatureState::kOff  ? TriState::kOff
                       : item.state == FeatureState::kOn ? TriState::kOn
                                                         : TriState::kMixed);
    Query<ITextControlData>(checkbox)->SetString(item.name);
  }
};
IMPLEMENTATION(OpenTypeContextTreeViewMgr);

}  // namespace
