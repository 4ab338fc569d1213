// The popup's tree: its nodes, the filling of its rows, and its keys.

#include <cmath>

#include "../popup/font_flyout.h"
#include "folvane/object/locale.h"
#include "plugin/factory.h"

using qynui::Key;
using qynui::KeyEvent;
using qynui::MouseEvent;

namespace {

constexpr FontRowID kRoot = FontHierarchy::kRoot;

Ref<IFontMenuUIUtils> Utils() { return UtilsBoss::QueryUtils<IFontMenuUIUtils>(); }

// Presents the font rows to the tree view as nodes. The questions about parents, children and
// indexes go through Tree(), which chooses between two trees anew on each call, so an index
// obtained before a change of filter may not fit the tree that answers after it.
class FontSearchTreeViewAdapter final : public CKvUnknown<ITreeViewHierarchyAdapter> {
 public:
  using CKvUnknown::CKvUnknown;

  NodeID GetRootNode() const override { return NodeOf(kRoot); }

  NodeID GetParentNode(const NodeID& node) const override {
    // The root is answered before the tree is asked, as it has no parent row.
    return RowOf(node) == kRoot ? kInvalidNodeID : NodeOf(Tree()->GetParent(RowOf(node)));
  }

  std::int32_t GetNumChildren(const NodeID& node) const override { return Tree()->GetChildCount(RowOf(node)); }

  NodeID GetNthChild(const NodeID& parent, std::int32_t index) const override {
    return NodeOf(Tree()->GetNthChild(RowOf(parent), index));
  }

  std::int32_t GetChildIndex(const NodeID& parent, const NodeID& child) const override {
    return Tree()->GetChildIndex(RowOf(parent), RowOf(child));
  }

 private:
  Ref<IFontMenuTreeData> Tree() const {
    const Ref filters = QueryFromOwner<IFontFilterManager>(this);
    Ref shown = Query<IFontMenuTreeData>(filters, kShownFontTreeIID);
    // The filtered tree is used only while a filter is on and has left at least one top-level row.
    // A filter that leaves none falls back to the complete tree, so the list does not go empty.
    if (shown && shown->GetRootChildCount() > 0 && filters->IsFiltering()) return shown;
    return QueryFromOwner<IFontMenuTreeData>(this, kCompleteFontTreeIID);
  }
};
IMPLEMENTATION(FontSearchTreeViewAdapter);

// The alternate layout wins over the preview preference. Widget type, row height and scroll step
// all come from this one choice, which keeps them in agreement; a new kind of row belongs here and
// not in the callers.
const FontRowViews& CurrentRowViews() {
  if (IsAlternateLayout()) return kAlternateRows;
  return GetFontMenuPrefs().preview ? RowViewsOf(GetFontMenuPrefs().previewSize) : kSmallRows;
}

class FontSearchTreeViewWidgetMgr final : public CTreeViewWidgetMgr {
 public:
  using CTreeViewWidgetMgr::CTreeViewWidgetMgr;

  Ref<IControlView> CreateWidgetForNode(const NodeID& node) const override {
    Ref row = CreateWidgetNoInit(GetWidgetTypeForNode(node));
    for (const auto& [id, icon] : {std::pair{kRowStarWidgetID, kStarOffIcon},
                                   {kRowSimilarWidgetID, kSimilarIcon},
                                   {kRowMoreAboutWidgetID, kMoreAboutIcon}}) {
      // Not every kind of row need have all three icons, so an absent one is skipped.
      if (const Ref widget = FindWidget(row, id)) widget->SetRsrcID(icon);
    }
    return row;
  }

  RsrcID GetWidgetTypeForNode(const NodeID& node) const override {
    const FontRowViews& views = CurrentRowViews();
    // The separator test comes first because a separator has one widget, whether the user is
    // exploring or not.
    if (Utils()->IsSeparatorNode(*this, node)) return views.separator;
    return IsExploring() ? views.explore : views.find;
  }

  void ApplyNodeIDToWidget(const NodeID& node, IControlView& row) const override {
    CTreeViewWidgetMgr::ApplyNodeIDToWidget(node, row);
    // A separator is finished here. It gets no row number, and the code below, which uses the name
    // widget without a null test, is not reached.
    if (Utils()->IsSeparatorNode(*this, node)) return row.Disable();
    // The row number is stored before FontRow is made from the same widget, so whatever FontRow
    // reads there already belongs to the new node.
    SetData<IIntData>(row, RowOf(node));

    const FontRow font(row);
    FindWidget<ITextControlData>(row, kRowNameWidgetID)->SetString(NameOf(font));
    if (const Ref star = FindWidget(row, kRowStarWidgetID)) FillStar(*star, font);
    PlaceName(row, node);
    if (const Ref icon = FindWidget(row, kRowTypeIconWidgetID)) icon->Show(font.CountStyles() > 0);
  }

  KvReal GetNodeWidgetHeight(const NodeID&) const override { return CurrentRowViews().height; }

  KvReal GetNodeWidgetWidth(const NodeID&) const override {
    constexpr KvReal kRomanWidth = 312, kCyrillicWidth = 402, kOtherWidth = 362;
    if (IsAlternateLayout()) return kAlternateRowWidth;
    if (GetFontMenuPrefs().preview) return kPreviewRowWidth;
    const KvLocaleId locale = WLocaleSetting::GetLocale();
    if (!locale.IsCJK()) return kRomanWidth;
    using enum KvLocaleId::Language;
    return locale.GetUILanguage() == kRussian || locale.GetUILanguage() == kUkrainian ? kCyrillicWidth : kOtherWidth;
  }

 private:
  static constexpr KvReal kIndent = 10;
  static constexpr KvReal kSearchResultLeft = 5;

  KvReal GetIndentForNode(const NodeID&) const override { return kIndent; }

  // The last part of the split name is enough under a family heading, but a flat list has no
  // heading and needs the first part too. The parts "Serif" and "Bold" give "Serif Bold" in a flat
  // list and "Bold" in the tree. A single part is shown once in both, and no parts give an empty
  // name.
  KvString NameOf(const FontRow& font) const {
    const auto parts = UtilsBoss::QueryUtils<IFontNameUtils>()->Split(font.Text());
    if (parts.empty()) return {};
    return parts.size() > 1 && IsFlatList(this) ? parts.front() + " " + parts.back() : parts.back();
  }

  // Cloud rows look up their favorite state by font name, other rows by family. A row that is
  // neither a cloud row nor has a family ends with the star off.
  void FillStar(IControlView& star, const FontRow& font) const {
    bool on = false;
    if (IsCloudRow(font.ID())) {
      star.Enable(!IsSearching(this) && !IsActive(FilterID::kSimilar));
      // A disabled star is drawn off even for a favorite, since the lookup is made only when the
      // star is enabled.
      on = star.IsEnabled() && IVellocUtils::Get()->IsFamilyFavorite(font.FontName().Utf8());
    } else if (const FamilyPtr family = font.Family()) {
      star.Enable();
      on = QuerySessionPreferences<IFavoriteFonts>()->IsFavorite(*family);
    }
    Query<ITriStateControlData>(star)->Select(on);
    star.SetRsrcID(on ? kStarOnIcon : kStarOffIcon);
  }

  /// Without a sample the name takes its room. It keeps its own height, in the middle of the row.
  void PlaceName(IControlView& row, const NodeID& node) const {
    constexpr KvReal kGapBeforeSample = 8;
    constexpr KvReal kMostPastLeading = 10;
    const Ref sample = FindWidget(row, kRowSampleWidgetID);
    // The sample is shown or hidden first, because the right edge of the name below depends on it.
    sample->Show(GetFontMenuPrefs().preview && !IsAlternateLayout());

    const KvReal leading = FindWidget(row, kTreeExpanderWidgetID)->GetFrame().right;
    const bool atEdge = IsSearching(this) && !IsActive(FilterID::kSimilar);
    // The indent is added to the expander's right edge or, in search results, to a fixed 5, and
    // the sum may pass the expander by 10 at most. With the expander ending at 20 and an indent of
    // 20, the tree gives 40, cut to 30, while a search gives 25.
    const KvReal left = std::min((atEdge ? kSearchResultLeft : leading) + GetIndent(node), leading + kMostPastLeading);
    const KvReal right = sample->IsShown() ? sample->GetFrame().left - kGapBeforeSample : sample->GetFrame().right;
    const Ref name = FindWidget(row, kRowNameWidgetID);
    const KvReal height = name->GetFrame().Height();
    // A name 14 high in a row of 30 gets a top of 8 and a bottom of 22.
    const KvReal top = (row.GetBounds().Height() - height) / 2;
    name->SetFrame({left, top, right, top + height});
  }
};
IMPLEMENTATION(FontSearchTreeViewWidgetMgr);

class FontSearchTreeViewMgr final : public QYTreeViewMgr {
 public:
  using QYTreeViewMgr::QYTreeViewMgr;

  void ChangeRoot() override {
    QYTreeViewMgr::ChangeRoot();
    // The flyout is fitted after the base class has changed the root, so that it measures the new
    // content.
    Utils()->UpdateFlyout(*this);
  }

  /// A style collapses into its family.
  void CollapseNode(const NodeID& node) override {
    // An expanded node collapses itself; the steps below are for a node that is not expanded, such
    // as a style.
    if (IsNodeExpanded(node)) return QYTreeViewMgr::CollapseNode(node);
    const Ref adapter = Query<ITreeViewHierarchyAdapter>(this);
    const NodeID parent = adapter->GetParentNode(node);
    // A family that is already collapsed has the root as its parent and is left alone, so
    // collapsing all families in a loop does not disturb the closed ones.
    if (RowOf(parent) == kRoot || GetRowOfNode(node) == kNoRow) return;
    QYTreeViewMgr::CollapseNode(parent);
    // The selection moves to the family because the style that was collapsed no longer has a
    // visible row.
    Query<ITreeViewController>(this)->Select(parent);
  }
};
PERSISTENT_IMPLEMENTATION(FontSearchTreeViewMgr);

class FontSearchTreeControlView final : public QYTreeWidgetControlView {
 public:
  using QYTreeWidgetControlView::QYTreeWidgetControlView;

  void WindowShown() override {
    // One scroll step is one row. The row height depends on the layout and preview preferences, so
    // it is read again each time the window is shown.
    Query<ITreeViewMgr>(this)->SetScrollStep(CurrentRowViews().height);
    QYTreeWidgetControlView::WindowShown();
  }
};
PERSISTENT_IMPLEMENTATION(FontSearchTreeControlView);

class PopupTreeViewController final : public CTreeViewController {
 public:
  using CTreeViewController::CTreeViewController;

  bool Select(const NodeID& node, Notify notify) override {
    if (!CTreeViewController::Select(node, notify)) return false;
    // A commit is requested only after the base class has accepted the selection. Of() may find no
    // flyout around the tree, and then selecting is all that happens.
    if (FontFlyout* flyout = FontFlyout::Of(this)) flyout->RequestCommit();
    return true;
  }
};
IMPLEMENTATION(PopupTreeViewController);

class FontSearchTreeViewEH final : public NoFocusEventHandler<TreeViewEventHandler> {
 public:
  using NoFocusEventHandler::NoFocusEventHandler;

  bool KeyDown(const KeyEvent& event) override {
    const bool vertical = event.key == Key::kUp || event.key == Key::kDown;
    // With Option or Command, the up and down keys open and close nodes and do not move the
    // selection. They count as handled even if nothing changes.
    if (vertical && (event.modifiers.option || event.modifiers.command)) {
      event.key == Key::kDown ? ExpandSelected() : CollapseSelected();
      return true;
    }
    if (!TreeViewEventHandler::KeyDown(event)) return false;
    // The name is copied after the base class has handled the key, when the selection is already
    // the new one.
    Utils()->ShowSelectedNameInEditBox(*this);
    return true;
  }

  bool LButtonDn(const MouseEvent& event) override {
    if (!qynui::IsUserStartingDrag(event)) return TreeViewEventHandler::LButtonDn(event);
    // A drag counts from the whole units of its press.
    lastDrag_ = {std::trunc(event.position.x), std::trunc(event.position.y)};
    // The press itself lies within the slack, so this call scrolls nothing yet and just claims the
    // event.
    return MouseDrag(event);
  }

  /// Once past a little slack, the tree scrolls by the pointer's vertical travel: down goes towards the end.
  bool MouseDrag(const MouseEvent& event) override {
    constexpr KvReal kSlack = 5;
    // Within the slack the reference point stays put, so small moves add up until they pass it. A
    // press at 100 followed by moves to 103 and 106 scrolls at the second move, by 6.
    if (std::abs(event.position.y - lastDrag_.y) <= kSlack + kTolerance) return true;
    const KvPoint travel = lastDrag_ - event.position;
    lastDrag_ = event.position;
    return Scroll({std::trunc(travel.x), std::trunc(travel.y)});
  }

 private:
  Ref<ITreeViewMgr> Tree() const { return Query<ITreeViewMgr>(this); }

  /// False for less than a whole unit either way.
  bool Scroll(KvPoint movement) const {
    if (std::abs(movement.x) < 1 && std::abs(movement.y) < 1) return false;
    const Ref tree = Tree();
    if (!tree) return false;
    // The travel is the old position minus the new one, so a drag down by 12 arrives as -12 and is
    // negated to scroll 12 towards the end. Horizontal travel scrolls nothing.
    if (movement.y != 0) tree->ScrollVerticalAbsoluteAmount(-movement.y);
    return true;
  }

  void ExpandSelected() const {
    const Ref tree = Tree();
    const Ref adapter = Query<ITreeViewHierarchyAdapter>(this);
    for (const NodeID& node : Query<ITreeViewController>(this)->GetSelectedItems()) {
      // Nodes without children, such as styles, are passed over.
      if (adapter->GetNumChildren(node) > 0) tree->ExpandNode(node);
    }
  }

  /// A style collapses into its family.
  void CollapseSelected() const {
    const Ref tree = Tree();
    for (const NodeID& node : Query<ITreeViewController>(this)->GetSelectedItems()) tree->CollapseNode(node);
  }

  bool IsNodeSelectable(const NodeID& node) const override { return !Utils()->IsSeparatorNode(*this, node); }

  bool HandleUpDownKey(const KeyEvent& event) override {
    const bool handled = TreeViewEventHandler::HandleUpDownKey(event);
    if (FontFlyout* flyout = FontFlyout::Of(this)) flyout->LogFirstUse(FontFlyout::Use::kPreview);
    return handled;
  }

  // Once the base class has paged, the selection is moved to a row that has a widget: the last
  // selectable one after Page Down, the first after Page Up. The row widgets are read after the
  // base call, since paging can change them.
  bool HandlePageUpDownKey(const KeyEvent& event) override {
    const bool handled = TreeViewEventHandler::HandlePageUpDownKey(event);
    auto rows = Tree()->GetRowWidgets();
    if (event.key == Key::kPageDown) std::ranges::reverse(rows);
    for (const auto& row : rows) {
      const NodeID node = GetData<ITreeNodeIDData>(row);
      // A separator at the edge of the page is skipped in favor of the next row inward.
      if (!IsNodeSelectable(node)) continue;
      Query<ITreeViewController>(this)->Select(node);
      Tree()->ScrollToNode(node);
      break;
    }
    return handled;
  }

  KvPoint lastDrag_;
};
IMPLEMENTATION(FontSearchTreeViewEH);

class FontTreeExpanderWidgetEH final : public QYControlEventHandler {
 public:
  using QYControlEventHandler::QYControlEventHandler;

  bool LButtonDn(const MouseEvent& event) override {
    if (qynui::IsUserStartingDrag(event)) return false;
    // The name is taken before the toggle, because the toggle can make the observer below change
    // the tree that this row belongs to.
    const KvString name = FontRow(this).FontName();
    Query<IBooleanControlData>(this)->Toggle();
    if (IsExploring()) IVellocUtils::Get()->DownloadFamilyStyles(name);
    return true;
  }
};
IMPLEMENTATION(FontTreeExpanderWidgetEH);

// Links the expander and the tree in both directions. A toggle of the control expands or collapses
// nodes, and a node message from the tree sets the control to match.
class FontMenuTreeExpanderObserver final : public CObserver {
 public:
  using CObserver::CObserver;

  void AutoAttach() override {
    Show(QueryParentFor<ITreeViewMgr>(this)->IsNodeExpanded(FontRow(this).Node()));
    Observe(this, IBooleanControlData::kIID);
    Observe(QueryParentFor<ITreeNodeIDData>(this), ITreeViewMgr::kIID);
  }

  void Update(const Notification& notification) override {
    // A message from the tree only updates the control; going on would ask the tree to repeat what
    // it has just done.
    if (notification.protocol == ITreeViewMgr::kIID) return Show(notification.change == kNodeExpandedMsg);

    const Ref tree = QueryParentFor<ITreeViewMgr>(this);
    // The choice is held as a pointer to a member function, so the single node and the loop over
    // all families share it.
    const auto change = notification.change == kTrueStateMsg ? &ITreeViewMgr::ExpandNode : &ITreeViewMgr::CollapseNode;
    // Without Command only this row's node changes. While exploring, Command is ignored and the
    // same holds.
    if (!qynui::GetCurrentModifiers().command || IsExploring()) return (*tree.*change)(FontRow(this).Node());

    const Ref adapter = Query<ITreeViewHierarchyAdapter>(tree);
    const NodeID root = adapter->GetRootNode();
    for (int i = adapter->GetNumChildren(root); i-- > 0;) (*tree.*change)(adapter->GetNthChild(root, i));
    // One fit after the loop takes in the changes to all the families.
    Utils()->UpdateFlyout(*tree);
  }

 private:
  // The state is set without notification, since Update would otherwise take it for a toggle by
  // the user and call the tree again.
  void Show(bool expanded) { Query<IBooleanControlData>(this)->Select(expanded, Notify::kNo); }
};
IMPLEMENTATION(FontMenuTreeExpanderObserver);

class FontMenuTrvNodeObserver final : public CObserver {
 public:
  using CObserver::CObserver;

  void AutoAttach() override { Observe(this, ITreeViewMgr::kIID); }
  void Update(const Notification&) override { Utils()->UpdateFlyout(*this); }
};
IMPLEMENTATION(FontMenuTrvNodeObserver);

}  // namespace
