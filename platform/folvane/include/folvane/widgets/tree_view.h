#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "folvane/object/data.h"
#include "folvane/ui/controls.h"
#include "folvane/widgets/control_data.h"
#include "folvane/widgets/control_view.h"
#include "folvane/widgets/event_handler.h"

class IKvStream;

// A list of rows under an invisible root; a row may open to show one level of child rows. All rows are equally high.
// Only those on screen have widgets, and only they are asked for, so the length of the list costs nothing.
//
// A tree's boss derives from `kTreeViewWidgetBoss` and adds an adapter and a widget manager. Scripts see one line for
// each row: the first text in its widget, or "-" without one.

inline constexpr ClassID kTreeViewWidgetBoss = NamedID("TreeViewWidgetBoss");
/// A panel with `ITreeNodeIDData`, `IIntData` and a `QYTreeNodeControlView`. It is hilited while it is selected.
inline constexpr ClassID kTreeRowWidgetBoss = NamedID("TreeRowWidgetBoss");

/// In a row: shown only when the node has children.
inline constexpr WidgetID kTreeExpanderWidgetID{0x61E};
/// In the tree: the parent of the rows.
inline constexpr WidgetID kTreeRowPanelWidgetID{0x61F};

// Broadcast under `ITreeViewMgr::kIID` on the tree, and on the node's row if it has one.
inline constexpr ClassID kNodeExpandedMsg{0x78E};
inline constexpr ClassID kNodeCollapsedMsg{0x78F};

/// What identifies a node. Immutable.
class NodeIDClass {
 public:
  virtual ~NodeIDClass() = default;
  virtual std::int32_t GetNodeType() const = 0;

  /// Negative, 0 or positive. `other` is of the same type.
  virtual std::int32_t Compare(const NodeIDClass& other) const = 0;
};

/// A node, or none.
class NodeID {
 public:
  NodeID() = default;

  template <class Node, class... Arguments>
  static NodeID Make(Arguments&&... arguments) {
    NodeID id;
    id.node_ = std::make_shared<const Node>(std::forward<Arguments>(arguments)...);
    return id;
  }

  /// Null for none, and for a node of another class.
  template <class Node>
  const Node* As() const {
    return dynamic_cast<const Node*>(node_.get());
  }

  explicit operator bool() const { return node_ != nullptr; }

  bool operator==(const NodeID& other) const {
    if (!node_ || !other.node_) return node_ == other.node_;
    return node_->GetNodeType() == other.node_->GetNodeType() && node_->Compare(*other.node_) == 0;
  }

 private:
  std::shared_ptr<const NodeIDClass> node_;
};
inline const NodeID kInvalidNodeID;

class IntNodeID final : public NodeIDClass {
 public:
  static constexpr std::int32_t kNodeType = 6;

  explicit IntNodeID(std::int32_t value) : value_(value) {}
  static NodeID Create(std::int32_t value) { return NodeID::Make<IntNodeID>(value); }

  std::int32_t Get() const { return value_; }
  std::int32_t GetNodeType() const override { return kNodeType; }

  std::int32_t Compare(const NodeIDClass& other) const override {
    const std::int32_t theirs = static_cast<const IntNodeID&>(other).value_;
    return value_ < theirs ? -1 : value_ > theirs ? 1 : 0;
  }

 private:
  std::int32_t value_;
};

/// The node that a row shows.
using ITreeNodeIDData = IValueData<NodeID, KvIID{0x671}>;

class ITreeViewHierarchyAdapter : public IKvUnknown {
 public:
  static constexpr KvIID kIID{0x673};

  virtual NodeID GetRootNode() const = 0;

  /// None for the root.
  virtual NodeID GetParentNode(const NodeID& node) const = 0;
  virtual std::int32_t GetNumChildren(const NodeID& node) const = 0;
  virtual NodeID GetNthChild(const NodeID& parent, std::int32_t index) const = 0;

  /// Negative when `child` is not among the children of `parent`.
  virtual std::int32_t GetChildIndex(const NodeID& parent, const NodeID& child) const = 0;
};

class ITreeViewWidgetMgr : public IKvUnknown {
 public:
  static constexpr KvIID kIID{0x672};

  /// A `kTreeRowWidgetBoss`. Made with `CreateWidgetNoInit`, it gets `DoPostCreate` once it is in the tree.
  virtual Ref<IControlView> CreateWidgetForNode(const NodeID& node) const = 0;

  /// A row is used again only for a node of the same type.
  virtual RsrcID GetWidgetTypeForNode(const NodeID& node) const = 0;

  /// Fills a row. It is in the tree and has its size; its observers are detached meanwhile.
  virtual void ApplyNodeIDToWidget(const NodeID& node, IControlView& row) const = 0;

  // The tree asks these of `kInvalidNodeID`.
  virtual KvReal GetNodeWidgetHeight(const NodeID& node) const = 0;
  virtual KvReal GetNodeWidgetWidth(const NodeID& node) const = 0;
};

class CTreeViewWidgetMgr : public CKvUnknown<ITreeViewWidgetMgr> {
 public:
  using CKvUnknown::CKvUnknown;

  /// Stores the node on the row, and shows or hides the expander.
  void ApplyNodeIDToWidget(const NodeID& node, IControlView& row) const override;

  /// All of the tree that the scroll bar leaves.
  KvReal GetNodeWidgetWidth(const NodeID& node) const override;

 protected:
  /// How far the children of `node` are indented.
  virtual KvReal GetIndentForNode(const NodeID& /*node*/) const { return 0; }

  /// Where the node's own row starts: 0 for a child of the root.
  KvReal GetIndent(const NodeID& node) const;
};

/// Which rows there are and which are on screen. The widgets follow once the current event has ended.
class ITreeViewMgr : public IKvUnknown {
 public:
  static constexpr KvIID kIID{0x66B};
  static constexpr int kNoRow = -1;

  enum class ScrollPosition { kIntoView, kCenter };

  /// Drops every row widget and the selection. The tree is empty until `ChangeRoot`.
  virtual void ClearTree() = 0;

  /// Starts afresh from the adapter, collapsed and scrolled to the top.
  virtual void ChangeRoot() = 0;

  /// Fills the rows on screen again, and keeps everything else.
  virtual void RefreshRows() = 0;

  virtual void ExpandNode(const NodeID& node) = 0;
  virtual void CollapseNode(const NodeID& node) = 0;
  virtual bool IsNodeExpanded(const NodeID& node) const = 0;

  virtual int CountRows() const = 0;

  /// None outside the list.
  virtual NodeID GetNodeAtRow(int row) const = 0;

  /// `kNoRow` for the root, for a child of a collapsed node and for a node that the adapter does not have.
  virtual int GetRowOfNode(const NodeID& node) const = 0;

  /// Expands the node's parent if need be.
  virtual void ScrollToNode(const NodeID& node, ScrollPosition position = ScrollPosition::kIntoView) = 0;

  /// Positive goes towards the end.
  virtual void ScrollVerticalAbsoluteAmount(KvReal pixels) = 0;

  /// How far one step of the wheel goes; 0 until it is set, and then the row height serves.
  virtual KvReal GetScrollStep() const = 0;
  virtual void SetScrollStep(KvReal step) = 0;

  virtual KvPoint GetSizeNeededWihtoutScrollbar() const = 0;

  /// Brings the widgets up to date now.
  virtual void ArrangeWidgets() = 0;

  /// The rows that are on screen, wholly or in part, from the top.
  virtual std::vector<Ref<IControlView>> GetRowWidgets() = 0;

  /// Nothing for a row that is not on screen.
  virtual Ref<IControlView> QueryWidgetFromNode(const NodeID& node) = 0;
};

class QYTreeViewMgr : public CKvUnknown<ITreeViewMgr> {
 public:
  explicit QYTreeViewMgr(IKvUnknown* boss);
  ~QYTreeViewMgr() override;

  void ClearTree() override;
  void ChangeRoot() override;
  void RefreshRows() override;
  void ExpandNode(const NodeID& node) override;
  void CollapseNode(const NodeID& node) override;
  bool IsNodeExpanded(const NodeID& node) const override;
  int CountRows() const override;
  NodeID GetNodeAtRow(int row) const override;
  int GetRowOfNode(const NodeID& node) const override;
  void ScrollToNode(const NodeID& node, ScrollPosition position = ScrollPosition::kIntoView) override;
  void ScrollVerticalAbsoluteAmount(KvReal pixels) override;
  KvReal GetScrollStep() const override { return scrollStep_; }
  void SetScrollStep(KvReal step) override { scrollStep_ = step; }
  KvPoint GetSizeNeededWihtoutScrollbar() const override;
  void ArrangeWidgets() override;
  std::vector<Ref<IControlView>> GetRowWidgets() override;
  Ref<IControlView> QueryWidgetFromNode(const NodeID& node) override;

  void ReadWrite(IKvStream& stream);

  // For the tree's view and controller.
  void ArrangeLater();
  void ShowSelection();
  void DetachRows();
  std::string DescribeRow(int row);

 private:
  struct State;

  Ref<ITreeViewHierarchyAdapter> Adapter() const { return Query<ITreeViewHierarchyAdapter>(this); }
  KvReal RowHeight() const;
  qynui::UI_ScrollBar& UpdatedScrollBar() const;
  void SetExpanded(const NodeID& node, bool expanded);
  Ref<IControlView> FillSpareRow(const NodeID& node);

  const std::unique_ptr<State> state_;
  KvReal scrollStep_ = 0;
};

/// At most one node is selected. A change is broadcast as `kListSelectionChangedMsg` under this identifier.
class ITreeViewController : public IKvUnknown {
 public:
  static constexpr KvIID kIID{0x66A};

  /// False for a node that the adapter does not have. Does not scroll.
  virtual bool Select(const NodeID& node, Notify notify = Notify::kYes) = 0;
  virtual void DeselectAll(Notify notify = Notify::kYes) = 0;

  /// None without a selection.
  virtual NodeID GetSelectedItem() const = 0;

  /// In the order of selection; empty without one.
  virtual std::vector<NodeID> GetSelectedItems() const = 0;
};

class CTreeViewController : public CKvUnknown<ITreeViewController> {
 public:
  using CKvUnknown::CKvUnknown;

  bool Select(const NodeID& node, Notify notify = Notify::kYes) override;
  void DeselectAll(Notify notify = Notify::kYes) override { SetSelected({}, notify); }
  NodeID GetSelectedItem() const override { return selected_; }
  std::vector<NodeID> GetSelectedItems() const override;

 private:
  void SetSelected(NodeID node, Notify notify);

  NodeID selected_;
};

class QYTreeWidgetControlView : public QYControlView {
 public:
  explicit QYTreeWidgetControlView(IKvUnknown* boss);

  void Configure(const WidgetResource& resource) override;
  void WindowShown() override;
  void WindowHidden() override;

  qynui::UI_ScrollBar& GetScrollBar() const;
};

class QYTreeNodeControlView : public QYControlView {
 public:
  using QYControlView::QYControlView;

  void QY_Draw(qynui::Painter& painter) const override { DrawNodeBackground(painter); }

 protected:
  virtual void DrawNodeBackground(qynui::Painter& painter) const;
};

/// Gets what the rows leave: a press selects, the wheel scrolls, and the arrow, page, Home and End keys move.
class TreeViewEventHandler : public QYControlEventHandler {
 public:
  using QYControlEventHandler::QYControlEventHandler;

  bool LButtonDn(const qynui::MouseEvent& event) override;
  bool MouseWheel(const qynui::MouseEvent& event) override;
  bool KeyDown(const qynui::KeyEvent& event) override;
  bool CanHaveKeyFocus() const override { return true; }

 protected:
  virtual bool IsNodeSelectable(const NodeID& /*node*/) const { return true; }

  /// Selects the next selectable row that way, and shows it.
  virtual bool HandleUpDownKey(const qynui::KeyEvent& event);

  /// Only scrolls, by the whole rows that fit.
  virtual bool HandlePageUpDownKey(const qynui::KeyEvent& event);

  /// False where there is no selectable row.
  bool SelectRowAt(KvPoint global);

 private:
  void SelectFirstFrom(int row, int direction);
};

/// A `TreeViewEventHandler` that also selects the row under the pointer.
inline constexpr ImplementationID kHoverTreeViewEventHandlerImpl = NamedID("HoverTreeViewEventHandler");

template <class Base>
class NoFocusEventHandler : public Base {
 public:
  using Base::Base;
  bool CanHaveKeyFocus() const override { return false; }
};

/// Walks the rows from a node. The root comes before the first row.
class TreeNodeTraverser {
 public:
  TreeNodeTraverser(const ITreeViewMgr& tree, const NodeID& start, bool forward)
      : tree_(tree), row_(tree.GetRowOfNode(start)), step_(forward ? 1 : -1) {}

  /// At the last row going forward, or at the root going backward.
  bool Completed() const { return step_ > 0 ? row_ + 1 >= tree_.CountRows() : row_ < 0; }

  /// None once completed.
  NodeID Next() {
    if (Completed()) return {};
    row_ += step_;
    return row_ < 0 ? Query<ITreeViewHierarchyAdapter>(tree_)->GetRootNode() : tree_.GetNodeAtRow(row_);
  }

 private:
  const ITreeViewMgr& tree_;
  int row_;
  int step_;
};
