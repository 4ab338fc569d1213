/*
 * Maps a tree of two levels below its root onto numbered rows and keeps widgets for the rows in
 * view. Row numbers are computed from the root's children plus the child counts recorded for
 * expanded nodes. Changes request a pass through ArrangeLater, while methods that need the widgets
 * at once call ArrangeWidgets themselves. Widgets that scroll out of view become spares, which
 * FillSpareRow reuses for nodes of the same type.
 */
#include <algorithm>
#include <cmath>
#include <map>

#include "folvane/object/observer.h"
#include "folvane/object/stream.h"
#include "folvane/object/timer.h"
#include "folvane/widgets/tree_view.h"

struct QYTreeViewMgr::State {
  struct Row {
    Ref<IControlView> widget;
    RsrcID type;
    NodeID node;  ///< None for a spare row, which is hidden and detached.
  };

  // The widget stays in the panel and in the list of rows, ready for another node; an empty node
  // is what marks it as spare.
  static void MakeSpare(Row& row) {
    row.node = {};
    row.widget->WindowHidden();
    row.widget->Hide();
  }

  /// The number of children of each expanded node, by its place under the root.
  std::map<int, int> expanded;
  std::vector<Row> rows;
  // Set from ClearTree until ChangeRoot: the tree then counts no rows and ignores expanding.
  bool cleared = false;
  // Blocks a second pass while widgets are being filled and shown, as their code may call back
  // into this manager.
  bool arranging = false;
  Timer arrangeTimer;
};

namespace {

// Looks at the widget's own text first and then goes depth first through its children, in order;
// the result is empty when none has text.
KvString FirstTextIn(const IControlView& widget) {
  if (const Ref text = Query<ITextControlData>(widget); text && !text->GetString().IsEmpty()) return text->GetString();
  const Ref panel = Query<IPanelControlData>(widget);
  for (const auto& child : panel ? panel->GetWidgets() : std::span<const Ref<IControlView>>()) {
    if (KvString text = FirstTextIn(*child); !text.IsEmpty()) return text;
  }
  return {};
}

}  // namespace

QYTreeViewMgr::QYTreeViewMgr(IKvUnknown* boss) : CKvUnknown(boss), state_(std::make_unique<State>()) {}

QYTreeViewMgr::~QYTreeViewMgr() = default;

KvReal QYTreeViewMgr::RowHeight() const {
  // At least 1, because scroll positions are divided by it.
  return std::max(Query<ITreeViewWidgetMgr>(this)->GetNodeWidgetHeight(kInvalidNodeID), 1.0);
}

// The number of rows can change between calls, so the extent is brought up to date before the bar
// is scrolled or read. With 100 rows of 20 it covers 2000.
qynui::UI_ScrollBar& QYTreeViewMgr::UpdatedScrollBar() const {
  const Ref view = Query<QYTreeWidgetControlView>(this);
  qynui::UI_ScrollBar& bar = view->GetScrollBar();
  bar.SetExtent(CountRows() * RowHeight(), view->GetBounds().Height());
  bar.UI_Show(bar.IsNeeded());
  return bar;
}

void QYTreeViewMgr::ClearTree() {
  // Must come before the rows are dropped, since it is what tells their widgets that they are
  // hidden.
  DetachRows();
  state_->rows.clear();
  state_->expanded.clear();
  state_->cleared = true;
  FindWidget<IPanelControlData>(this, kTreeRowPanelWidgetID)->RemoveAll();
  Query<ITreeViewController>(this)->DeselectAll();
}

void QYTreeViewMgr::ChangeRoot() {
  state_->expanded.clear();
  // Reset before the scroll bar is updated; otherwise CountRows would still give 0 and the extent
  // would be empty.
  state_->cleared = false;
  UpdatedScrollBar().ScrollTo(0);
  RefreshRows();
}

void QYTreeViewMgr::RefreshRows() {
  // ArrangeWidgets only moves a row that still holds its node. Making all rows spare forces each
  // visible one to be filled again with current data.
  DetachRows();
  ArrangeLater();
}

void QYTreeViewMgr::DetachRows() { std::ranges::for_each(state_->rows, State::MakeSpare); }

void QYTreeViewMgr::ExpandNode(const NodeID& node) { SetExpanded(node, true); }

void QYTreeViewMgr::CollapseNode(const NodeID& node) { SetExpanded(node, false); }

bool QYTreeViewMgr::IsNodeExpanded(const NodeID& node) const {
  return node && !state_->expanded.empty() &&
         state_->expanded.contains(Adapter()->GetChildIndex(Adapter()->GetRootNode(), node));
}

void QYTreeViewMgr::SetExpanded(const NodeID& node, bool expanded) {
  if (!node || state_->cleared) return;
  const int place = Adapter()->GetChildIndex(Adapter()->GetRootNode(), node);
  // Only direct children of the root can expand: for other nodes the count is 0 and nothing is
  // recorded. The count is kept as it was when the node was expanded, and all row arithmetic uses
  // that number.
  const int children = place < 0 ? 0 : Adapter()->GetNumChildren(node);
  const bool changed =
      expanded ? children > 0 && state_->expanded.emplace(place, children).second : state_->expanded.erase(place) > 0;
  if (!changed) return;

  ArrangeLater();
  const ClassID change = expanded ? kNodeExpandedMsg : kNodeCollapsedMsg;
  // The node's row, if it has one, hears of the change before the tree's own observers do.
  if (const auto row = std::ranges::find(state_->rows, node, &State::Row::node); row != state_->rows.end())
    Broadcast(Ref(row->widget), change, kIID);
  Broadcast(this, change, kIID);
}

int QYTreeViewMgr::CountRows() const {
  if (state_->cleared) return 0;
  int count = Adapter()->GetNumChildren(Adapter()->GetRootNode());
  for (const auto& [place, children] : state_->expanded) count += children;
  return count;
}

NodeID QYTreeViewMgr::GetNodeAtRow(int row) const {
  if (row < 0 || row >= CountRows()) return {};
  const Ref adapter = Adapter();
  // Walks the expanded nodes from the top and takes their children off the row number. With four
  // top nodes and three children under node 1, row 3 is its child 1 (3 - 1 - 1), while row 5
  // becomes 2 and so is top node 2.
  for (const auto& [place, children] : state_->expanded) {
    if (row <= place) break;
    if (row <= place + children)
      return adapter->GetNthChild(adapter->GetNthChild(adapter->GetRootNode(), place), row - place - 1);
    row -= children;
  }
  return adapter->GetNthChild(adapter->GetRootNode(), row);
}

int QYTreeViewMgr::GetRowOfNode(const NodeID& node) const {
  const Ref adapter = Adapter();
  const NodeID parent = node && !state_->cleared ? adapter->GetParentNode(node) : NodeID();
  const int index = parent ? adapter->GetChildIndex(parent, node) : kNoRow;
  if (index < 0) return kNoRow;

  const bool isChild = parent != adapter->GetRootNode();
  const int place = isChild ? adapter->GetChildIndex(adapter->GetRootNode(), parent) : index;
  // A child of a collapsed node has no row.
  if (isChild && !state_->expanded.contains(place)) return kNoRow;
  int row = place + (isChild ? index + 1 : 0);
  // Only nodes above the place add their children; the parent's own are covered by the index. With
  // three children under node 1, its child 1 gets 1 + 1 + 1 = 3, and top node 2 gets 2 + 3 = 5.
  for (auto above = state_->expanded.begin(); above != state_->expanded.end() && above->first < place; ++above)
    row += above->second;
  return row;
}

void QYTreeViewMgr::ScrollToNode(const NodeID& node, ScrollPosition position) {
  if (!node) return;
  if (const NodeID parent = Adapter()->GetParentNode(node);
      parent && parent != Adapter()->GetRootNode() && Adapter()->GetChildIndex(parent, node) >= 0) {
    // Until its parent is expanded, a child has no row to scroll to.
    ExpandNode(parent);
  }
  const int row = GetRowOfNode(node);
  if (row == kNoRow) return;
  const KvReal height = RowHeight();
  // Rounded to whole rows: a view 210 high with rows of 20 leaves five above, so centring row 30
  // scrolls to 600 - 100 = 500.
  const KvReal above = std::floor(Query<IControlView>(this)->GetBounds().Height() / height / 2) * height;
  position == ScrollPosition::kCenter ? UpdatedScrollBar().ScrollTo(row * height - above)
                                      : UpdatedScrollBar().Reveal(row * height, (row + 1) * height);
}

void QYTreeViewMgr::ScrollVerticalAbsoluteAmount(KvReal pixels) {
  qynui::UI_ScrollBar& bar = UpdatedScrollBar();
  bar.ScrollTo(bar.GetOffset() + pixels);
}

KvPoint QYTreeViewMgr::GetSizeNeededWihtoutScrollbar() const {
  return {Query<ITreeViewWidgetMgr>(this)->GetNodeWidgetWidth(kInvalidNodeID), CountRows() * RowHeight()};
}

void QYTreeViewMgr::ArrangeLater() {
  // Requests made before the timer fires share one pass; those made during a pass are dropped.
  if (!state_->arranging && !state_->arrangeTimer.IsRunning())
    state_->arrangeTimer.StartOnce({}, [this] { Ref(this)->ArrangeWidgets(); });
}

// Leaves the row marked as spare: a caller that wants to keep the widget has to store the node in
// it, or the next call may fill it for another node.
Ref<IControlView> QYTreeViewMgr::FillSpareRow(const NodeID& node) {
  const Ref widgets = Query<ITreeViewWidgetMgr>(this);
  const RsrcID type = widgets->GetWidgetTypeForNode(node);
  const auto spare =
      std::ranges::find_if(state_->rows, [&](const State::Row& row) { return !row.node && row.type == type; });
  Ref widget = spare != state_->rows.end() ? spare->widget : nullptr;
  if (!widget) {
    widget = widgets->CreateWidgetForNode(node);
    // Hidden until it has been filled and placed.
    widget->Hide();
    FindWidget<IPanelControlData>(this, kTreeRowPanelWidgetID)->AddWidget(widget);
    state_->rows.push_back({widget, type});
  }
  widget->Resize({widgets->GetNodeWidgetWidth(kInvalidNodeID), RowHeight()});
  widgets->ApplyNodeIDToWidget(node, *widget);
  return widget;
}

void QYTreeViewMgr::ArrangeWidgets() {
  const Ref view = Query<QYControlView>(this);
  if (state_->arranging || !view->IsInOpenWindow()) return;
  const auto arranging = ScopedValue(state_->arranging, true);
  // This pass does the work of a pending request.
  state_->arrangeTimer.Stop();

  const KvReal height = RowHeight();
  const KvReal offset = UpdatedScrollBar().GetOffset();
  // With rows of 20, an offset of 50 and a view 100 high, rows 2 to 7 are needed, and row 2 starts
  // at -10. Rows that are partly visible count at both ends.
  const int first = static_cast<int>(offset / height);
  const int end = std::min(CountRows(), static_cast<int>(std::ceil((offset + view->GetBounds().Height()) / height)));
  std::vector<NodeID> nodes;
  for (int row = first; row < end; ++row) nodes.push_back(GetNodeAtRow(row));
  // Done before any row is filled, so that widgets just scrolled out can be reused in the same
  // pass.
  for (State::Row& row : state_->rows) {
    if (row.node && std::ranges::find(nodes, row.node) == nodes.end()) State::MakeSpare(row);
  }

  const KvPoint size{Query<ITreeViewWidgetMgr>(this)->GetNodeWidgetWidth(kInvalidNodeID), height};
  const NodeID selected = Query<ITreeViewController>(this)->GetSelectedItem();
  for (int i = 0; i < std::ssize(nodes); ++i) {
    const auto kept = std::ranges::find(state_->rows, nodes[i], &State::Row::node);
    const bool isNew = kept == state_->rows.end();
    const Ref widget = isNew ? FillSpareRow(nodes[i]) : kept->widget;
    widget->SetFrame(KvRect::At({0, (first + i) * height - offset}, size));
    if (!isNew) continue;
    // Searched again by widget, since FillSpareRow may have added to the vector and invalidated
    // iterators. The node is stored before the widget is shown, so calls made from there find the
    // row taken.
    std::ranges::find(state_->rows, widget, &State::Row::widget)->node = nodes[i];
    widget->Show();
    widget->Hilite(nodes[i] == selected);
    widget->WindowShown();
  }
}

void QYTreeViewMgr::ShowSelection() {
  const NodeID selected = Query<ITreeViewController>(this)->GetSelectedItem();
  // Iterates over a copy, so the loop holds even if highlighting a widget leads to a change in the
  // rows.
  for (const State::Row& row : std::vector(state_->rows)) {
    if (row.node && row.widget->IsHilited() != (row.node == selected)) row.widget->Hilite(row.node == selected);
  }
}

std::vector<Ref<IControlView>> QYTreeViewMgr::GetRowWidgets() {
  ArrangeWidgets();
  std::vector<Ref<IControlView>> widgets;
  for (const State::Row& row : state_->rows) {
    if (row.node) widgets.push_back(row.widget);
  }
  // Reuse leaves the rows in no useful order, so they are sorted from top to bottom.
  std::ranges::sort(widgets, {}, [](const auto& widget) { return widget->GetFrame().top; });
  return widgets;
}

Ref<IControlView> QYTreeViewMgr::QueryWidgetFromNode(const NodeID& node) {
  ArrangeWidgets();
  const auto row = std::ranges::find(state_->rows, node, &State::Row::node);
  // The check on the node matters: an empty one would match the first spare row.
  return node && row != state_->rows.end() ? row->widget : nullptr;
}

std::string QYTreeViewMgr::DescribeRow(int row) {
  // The widget is only borrowed for its text and stays spare, so describing many rows of one type
  // needs no more than one extra widget.
  const KvString text = FirstTextIn(*FillSpareRow(GetNodeAtRow(row)));
  return text.IsEmpty() ? "-" : text.Utf8();
}

// Only the scroll step is kept in the stream; expansion and rows are not.
void QYTreeViewMgr::ReadWrite(IKvStream& stream) { stream.XferReal(scrollStep_); }
