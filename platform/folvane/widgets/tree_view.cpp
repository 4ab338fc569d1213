/*
 * Connects the parts of a tree widget: its scroll bar, selection, input handling and row data.
 * Input picks a node and passes it to the controller, which stores it, has QYTreeViewMgr update
 * the highlights and then broadcasts. Scrolling, resizing and showing the window only ask that
 * manager to arrange the rows later. The row widgets live in an inner panel, added in Configure,
 * that the manager finds by its ID.
 */
#include "folvane/widgets/tree_view.h"

#include <cmath>

#include "folvane/object/implementations.h"
#include "folvane/object/observer.h"
#include "folvane/widgets/resource.h"
#include "folvane/widgets/views.h"

using qynui::Key;

namespace {

constexpr ImplementationID kQYTreeWidgetControlViewImpl = NamedID("QYTreeWidgetControlView");
constexpr ImplementationID kQYTreeViewMgrImpl = NamedID("QYTreeViewMgr");
constexpr ImplementationID kCTreeViewControllerImpl = NamedID("CTreeViewController");
constexpr ImplementationID kTreeViewEventHandlerImpl = NamedID("TreeViewEventHandler");
constexpr ImplementationID kQYTreeNodeControlViewImpl = NamedID("QYTreeNodeControlView");
constexpr ImplementationID kTreeNodeIDDataImpl = NamedID("TreeNodeIDData");
constexpr ImplementationID kRowPanelViewImpl = NamedID("RowPanelView");
constexpr ImplementationID kRowColorSettingsImpl = NamedID("RowColorSettings");

const BossTable kBosses{
    {.id = kTreeViewWidgetBoss,
     .parent = kPanelWidgetBoss,
     .with = {{IControlView::kIID, kQYTreeWidgetControlViewImpl},
              {ITreeViewMgr::kIID, kQYTreeViewMgrImpl},
              {ITreeViewController::kIID, kCTreeViewControllerImpl},
              {IEventHandler::kIID, kTreeViewEventHandlerImpl}}},
    {.id = kTreeRowWidgetBoss,
     .parent = kPanelWidgetBoss,
     .with = {{IControlView::kIID, kQYTreeNodeControlViewImpl},
              {ITreeNodeIDData::kIID, kTreeNodeIDDataImpl},
              {IIntData::kIID, kIntDataImpl},
              {IColorSettings::kIID, kRowColorSettingsImpl}}},
};

class RowColorSettings final : public CKvUnknown<IColorSettings> {
 public:
  using CKvUnknown::CKvUnknown;

  InterfaceColor GetBackgroundColor() const override { return background_; }
  InterfaceColor GetHighlightColor() const override { return highlight_; }
  // Stores the colours only; a row picks them up when its background is next drawn.
  void SetColors(InterfaceColor background, InterfaceColor highlight) override {
    background_ = background;
    highlight_ = highlight;
  }

 private:
  InterfaceColor background_ = InterfaceColor::kListBackground;
  InterfaceColor highlight_ = InterfaceColor::kHighlight;
};
HOST_IMPLEMENTATION(RowColorSettings);

class TreeNode final : public qynui::UI_Node {
 public:
  TreeNode() : scrollBar_(UI_Add<qynui::UI_ScrollBar>({})) {
    // Hidden until the manager has compared the height of the rows with that of the view.
    scrollBar_.UI_Show(false);
    scrollBar_.NotifyWhenChanged([this] { ArrangeLater(); });
  }

  qynui::UI_ScrollBar& ScrollBar() const { return scrollBar_; }

  void UI_SizeChanged(const KvRect& frame) override {
    scrollBar_.UI_SetLocalRectF({frame.Width() - theme::kScrollBarWidth, 0, frame.Width(), frame.Height()});
    ArrangeLater();
  }

  // Covers every row, scrolled into view or not, because DescribeRow can fill a spare widget for a
  // row that is off screen.
  std::vector<std::string> UI_Describe() const override {
    const Ref tree = Manager();
    std::vector<std::string> lines;
    lines.reserve(tree->CountRows());
    for (int row = 0; row < tree->CountRows(); ++row) lines.push_back(tree->DescribeRow(row));
    return lines;
  }

  std::optional<ItemPlace> UI_RevealItem(const std::string& text) override {
    const Ref tree = Manager();
    for (int row = 0; row < tree->CountRows(); ++row) {
      if (tree->DescribeRow(row) != text) continue;
      // Scrolling only schedules an arrangement, but QueryWidgetFromNode below arranges at once,
      // so the rectangle returned is the one after scrolling. When several rows have the same
      // text, the first one that gets a widget is taken.
      tree->ScrollToNode(tree->GetNodeAtRow(row));
      const Ref widget = tree->QueryWidgetFromNode(tree->GetNodeAtRow(row));
      if (widget) return ItemPlace{widget->Get_UI_Node().UI_GetGlobalRect(), &widget->Get_UI_Node()};
    }
    return std::nullopt;
  }

 private:
  // A node without a host has no widget yet; size changes at that stage end in ArrangeLater
  // without effect.
  Ref<QYTreeViewMgr> Manager() const {
    return UI_GetHost() ? Query<QYTreeViewMgr>(GetWidgetFromUI_Node(*this)) : nullptr;
  }

  void ArrangeLater() const {
    if (const Ref tree = Manager()) tree->ArrangeLater();
  }

  qynui::UI_ScrollBar& scrollBar_;
};

/// The tree manager attaches each row's observers itself, once it has filled the row.
class RowPanelView final : public QYControlView {
 public:
  using QYControlView::QYControlView;
  // ArrangeWidgets makes this call on each row it fills, after the node has been applied, so spare
  // rows get none.
  void WindowShown() override {}
};

class HoverTreeViewEventHandler final : public TreeViewEventHandler {
 public:
  using TreeViewEventHandler::TreeViewEventHandler;
  // Selection follows the pointer. The move counts as handled if the row under it can be selected,
  // even when it already is.
  bool MouseMove(const qynui::MouseEvent& event) override { return SelectRowAt(event.position); }
};

using TreeNodeIDData = CValueData<ITreeNodeIDData>;

HOST_PERSISTENT_IMPLEMENTATION(QYTreeWidgetControlView);
HOST_PERSISTENT_IMPLEMENTATION(QYTreeViewMgr);
HOST_PERSISTENT_IMPLEMENTATION(QYTreeNodeControlView);
HOST_IMPLEMENTATION(CTreeViewController);
HOST_IMPLEMENTATION(TreeViewEventHandler);
HOST_IMPLEMENTATION(HoverTreeViewEventHandler);
HOST_IMPLEMENTATION(TreeNodeIDData);
HOST_IMPLEMENTATION(RowPanelView);

}  // namespace

void CTreeViewWidgetMgr::ApplyNodeIDToWidget(const NodeID& node, IControlView& row) const {
  SetData<ITreeNodeIDData>(row, node);
  // Row widgets are reused for other nodes, so the expander is set both ways here. Rows without
  // one are left as they are.
  if (const Ref expander = FindWidget(row, kTreeExpanderWidgetID))
    expander->Show(Query<ITreeViewHierarchyAdapter>(this)->GetNumChildren(node) > 0);
}

// Every row gets the same width, whatever the node. In a view 200 wide with a bar of 12 that is
// 188, or 200 when no bar is needed. The answer depends on the extent last given to the bar.
KvReal CTreeViewWidgetMgr::GetNodeWidgetWidth(const NodeID&) const {
  const Ref view = Query<QYTreeWidgetControlView>(this);
  return view->GetBounds().Width() - (view->GetScrollBar().IsNeeded() ? theme::kScrollBarWidth : 0);
}

KvReal CTreeViewWidgetMgr::GetIndent(const NodeID& node) const {
  const Ref adapter = Query<ITreeViewHierarchyAdapter>(this);
  const NodeID parent = adapter->GetParentNode(node);
  // Direct children of the root are not indented; deeper nodes take the indent that
  // GetIndentForNode gives for their parent.
  return parent && parent != adapter->GetRootNode() ? GetIndentForNode(parent) : 0;
}

bool CTreeViewController::Select(const NodeID& node, Notify notify) {
  const Ref adapter = Query<ITreeViewHierarchyAdapter>(this);
  const NodeID parent = node ? adapter->GetParentNode(node) : NodeID();
  // Turns down an empty node and one the hierarchy no longer lists under its parent, so a stale
  // node cannot become the selection.
  if (!parent || adapter->GetChildIndex(parent, node) < 0) return false;
  SetSelected(node, notify);
  return true;
}

std::vector<NodeID> CTreeViewController::GetSelectedItems() const {
  if (!selected_) return {};
  return {selected_};
}

// Selecting the same node again neither redraws nor broadcasts. The new node is stored first
// because ShowSelection reads it back from the controller, and the broadcast comes last so that
// observers meet updated highlights. Without notification the highlights still change.
void CTreeViewController::SetSelected(NodeID node, Notify notify) {
  if (node == selected_) return;
  selected_ = std::move(node);
  Query<QYTreeViewMgr>(this)->ShowSelection();
  if (notify == Notify::kYes) Broadcast(this, kListSelectionChangedMsg, kIID);
}

QYTreeWidgetControlView::QYTreeWidgetControlView(IKvUnknown* boss)
    : QYControlView(boss, std::make_shared<TreeNode>()) {}

qynui::UI_ScrollBar& QYTreeWidgetControlView::GetScrollBar() const {
  // The cast holds because the constructor creates the node as a TreeNode.
  return static_cast<TreeNode&>(Get_UI_Node()).ScrollBar();
}

void QYTreeWidgetControlView::Configure(const WidgetResource& resource) {
  QYControlView::Configure(resource);
  // QYTreeViewMgr adds its widgets to this panel, so it has to exist before rows are arranged. It
  // follows the base call because its frame comes from the view's bounds, and the anchor stretches
  // it along with the view.
  const Ref rows = CreateWidgetNoInit({.id = kTreeRowPanelWidgetID,
                                       .frame = GetBounds(),
                                       .with = {{IControlView::kIID, kRowPanelViewImpl}},
                                       .anchor = qynui::kStretchBoth});
  Query<IPanelControlData>(this)->AddWidget(rows, 0);
}

void QYTreeWidgetControlView::WindowShown() {
  QYControlView::WindowShown();
  // ArrangeWidgets does nothing while the window is closed, so rows have to be requested again
  // once it opens.
  Query<QYTreeViewMgr>(this)->ArrangeLater();
}

void QYTreeWidgetControlView::WindowHidden() {
  // The rows are detached while the tree is still shown; they are filled anew at the next showing.
  Query<QYTreeViewMgr>(this)->DetachRows();
  QYControlView::WindowHidden();
}

void QYTreeNodeControlView::DrawNodeBackground(qynui::Painter& painter) const {
  const Ref colors = QuerySession<IInterfaceColors>();
  const Ref settings = Query<IColorSettings>(this);
  if (!colors || !settings) return;
  painter.FillRect(GetBounds(),
                   colors->GetColor(IsHilited() ? settings->GetHighlightColor() : settings->GetBackgroundColor()));
}

bool TreeViewEventHandler::SelectRowAt(KvPoint global) {
  // GetRowWidgets arranges the rows first, so the rectangles tested match the current scroll
  // position. The first row hit decides: if it is not selectable, the search ends with false.
  for (const auto& row : Query<ITreeViewMgr>(this)->GetRowWidgets()) {
    if (!row->Get_UI_Node().UI_GetGlobalRect().Contains(global)) continue;
    const NodeID node = GetData<ITreeNodeIDData>(row);
    return IsNodeSelectable(node) && Query<ITreeViewController>(this)->Select(node);
  }
  return false;
}

bool TreeViewEventHandler::LButtonDn(const qynui::MouseEvent& event) {
  // Focus is taken even when the click misses all rows, so the keys work after a click on empty
  // space.
  GetNodeOf<qynui::UI_Node>(this)->UI_GainKeyboardFocus(qynui::FocusReason::kPointer);
  SelectRowAt(event.position);
  return true;
}

bool TreeViewEventHandler::MouseWheel(const qynui::MouseEvent& event) {
  const KvReal step = Query<ITreeViewMgr>(this)->GetScrollStep();
  // Without a positive scroll step, the height of one row is used.
  Query<QYTreeWidgetControlView>(this)->GetScrollBar().Wheel(
      event, step > 0 ? step : Query<ITreeViewWidgetMgr>(this)->GetNodeWidgetHeight(kInvalidNodeID));
  return true;
}

bool TreeViewEventHandler::KeyDown(const qynui::KeyEvent& event) {
  switch (event.key) {
    case Key::kUp:
    case Key::kDown: return HandleUpDownKey(event);
    case Key::kPageUp:
    case Key::kPageDown: return HandlePageUpDownKey(event);
    case Key::kHome: SelectFirstFrom(0, 1); return true;
    // In an empty tree the search starts at row -1, where there is no node, and nothing happens.
    case Key::kEnd: SelectFirstFrom(Query<ITreeViewMgr>(this)->CountRows() - 1, -1); return true;
    default: return false;
  }
}

bool TreeViewEventHandler::HandleUpDownKey(const qynui::KeyEvent& event) {
  const int row = Query<ITreeViewMgr>(this)->GetRowOfNode(Query<ITreeViewController>(this)->GetSelectedItem());
  // With no selected row, both keys search forward. A selected child of a collapsed parent has no
  // row either. From row 3, Up starts the search at row 2 and goes on upwards.
  const int direction = event.key == Key::kDown || row == ITreeViewMgr::kNoRow ? 1 : -1;
  SelectFirstFrom(row + direction, direction);
  return true;
}

bool TreeViewEventHandler::HandlePageUpDownKey(const qynui::KeyEvent& event) {
  const KvReal height = Query<ITreeViewWidgetMgr>(this)->GetNodeWidgetHeight(kInvalidNodeID);
  // A page is a whole number of rows and at least one: a view 250 high with rows of 24 scrolls by
  // 240. The selection stays where it is.
  const KvReal page = std::max(std::floor(Query<IControlView>(this)->GetBounds().Height() / height), 1.0) * height;
  Query<ITreeViewMgr>(this)->ScrollVerticalAbsoluteAmount(event.key == Key::kPageDown ? page : -page);
  return true;
}

// Steps over rows that cannot be selected. GetNodeAtRow returns no node beyond either end, which
// stops the loop and leaves the selection unchanged.
void TreeViewEventHandler::SelectFirstFrom(int row, int direction) {
  const Ref tree = Query<ITreeViewMgr>(this);
  NodeID node = tree->GetNodeAtRow(row);
  while (node && !IsNodeSelectable(node)) node = tree->GetNodeAtRow(row += direction);
  if (!node) return;
  tree->ScrollToNode(node);
  Query<ITreeViewController>(this)->Select(node);
}
