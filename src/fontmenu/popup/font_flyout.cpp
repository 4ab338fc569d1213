/*
 * Keeps the chosen font in step between the result tree, the drop-down list and the edit box, and
 * commits it with a delay while the popup is open. The shared state is selectedIndex_:
 * SetSelectedIndex() sets it, SelectDefaultRow() drops it for a search or filter, and
 * MoveSelection() and GetSelectedText() start from it. RequestCommit() hands a weak pointer to the
 * session's deferred call service, whose timer, started in UI_Show(), leads to CommitSelection().
 * The kPopupOpenKey flag must be set before UI_Show() for that timer to start; FinishSelection()
 * removes the flag and stops the timer.
 */
#include "font_flyout.h"

#include "folvane/cloud/network.h"
#include "folvane/fontmenu/deferred_call.h"
#include "folvane/textpanel/font_observers.h"

namespace {

constexpr std::chrono::milliseconds kCommitPeriod{150};
constexpr auto kCenter = ITreeViewMgr::ScrollPosition::kCenter;

Ref<IFontMenuUIUtils> Utils() { return UtilsBoss::QueryUtils<IFontMenuUIUtils>(); }

}  // namespace

void FontFlyout::SetSelectedIndex(int index) {
  selectedIndex_ = MapToInstalledIndex(index);
  // Without an index the tree is touched only once a choice has been made, and then merely loses
  // its selection. Before that its highlight stays.
  if (selectedIndex_ != kNoIndex || GetData<IBoolData>(Owner<IBoolData>(kChoiceMadeIID), kChoiceMadeIID))
    SelectIndexInTree();
}

// Turns a cloud row whose font the font manager already has into the row of that font among the
// others. Rows outside the cloud range, and fonts that the manager does not find, keep their
// index; a font that it finds but that has no row gives kNoIndex.
int FontFlyout::MapToInstalledIndex(int index) const {
  const CloudRowRange cloud = IVellocUtils::Get()->GetCloudRows();
  const Ref source = Owner<IFontSource>();
  if (!source || cloud.first == cloud.last || !cloud.Contains(index)) return index;

  const auto parts = UtilsBoss::QueryUtils<IFontNameUtils>()->Split(source->GetRowText(index));
  if (parts.empty()) return index;
  // A name without a style part is looked up as the regular face.
  const KvString style = parts.size() > 1 ? parts.back() : "Regular";
  // The cloud may give either form of the names, and the font manager knows both.
  const FamilyPtr family = Utils()->QueryFontMgr()->QueryFamily(parts.front());
  const FontPtr face = family ? family->QueryFace(style) : nullptr;
  if (!face) return index;

  // A face that has alternative names is looked for by them; a family with one style has no row for it.
  const KvString familyName = face->HasNativeNames() ? face->GetNativeFamilyName() : parts.front();
  const KvString styleName = face->HasNativeNames() ? face->GetNativeStyleName() : style;
  // Rows are found by their text, so the separator " :" must match the list's spelling exactly.
  auto row = source->FindRow(familyName + " :" + styleName);
  if (!row) row = source->FindRow(familyName);
  if (!row) return kNoIndex;
  // Only a row before the cloud range is a better answer. With the range starting at 40 and index
  // 45, a match at 12 gives 12, but one at 43 gives 45 again.
  return *row < cloud.first ? static_cast<int>(*row) : index;
}

void FontFlyout::SelectIndexInTree() {
  const Ref tree = Tree<ITreeViewController>();
  tree->DeselectAll();
  if (selectedIndex_ != kNoIndex) tree->Select(NodeOf(selectedIndex_));
}

KvString FontFlyout::GetSelectedText() const {
  // Without a selected row the text of the box itself is the answer.
  const KvString text = selectedIndex_ >= 0 ? Owner<IStringListControlData>()->GetString(selectedIndex_)
                                            : Owner<ITextControlData>()->GetString();
  const auto parts = UtilsBoss::QueryUtils<IFontNameUtils>()->Split(text);
  // Only the family is shown for a name of several parts; a name that does not split is kept
  // whole.
  KvString shown = parts.size() > 1 ? parts.front() : text;
  // In the type-ahead mode the box shows a name, not the blank that was typed after it.
  const Ref menu = QueryDropDown(host_);
  const std::string& name = shown.Utf8();
  // Drops a single blank: "Abc " becomes "Abc". Translatable strings are left alone.
  if (menu && menu->IsTypeaheadMode() && !shown.IsTranslatable() && name.ends_with(' '))
    return KvString(name.substr(0, name.size() - 1));
  return shown;
}

// The sign of delta gives the direction and its size the number of rows, so -3 goes three rows
// back. The result is only proposed, not applied.
void FontFlyout::MoveSelection(int delta) {
  // The tabs belong to the open popup. The closed box steps through the fonts that can be applied, also when the
  // popup was last left on Explore, whose rows it cannot apply.
  if (const Ref menu = QueryDropDown(host_); IsExploring() && menu && !menu->IsPopupOpen()) {
    ReturnToFindTab(*Owner<IFontFilterManager>());
  }
  const Ref tree = Tree<ITreeViewMgr>();
  NodeID target = NodeOf(selectedIndex_);
  // The styles of a collapsed family have no rows to walk from.
  tree->ScrollToNode(target);
  TreeNodeTraverser walk(*tree, target, /*forward=*/delta > 0);
  for (int left = std::abs(delta); left > 0 && !walk.Completed(); --left) {
    target = walk.Next();
    // A separator costs no step of its own: the walk goes straight on to the row behind it.
    if (Utils()->IsSeparatorNode(host_, target)) target = walk.Next();
  }
  // A walk that ends on the root or on a cloud row, or any walk in the explore tab, lands on the
  // first family instead.
  if (RowOf(target) == FontHierarchy::kRoot || IsExploring() || IsCloudRow(RowOf(target))) target = FirstFamily();

  const Ref list = Owner<IDropDownListController>();
  const Ref applies = Query<IBoolData>(list, kAppliesChoiceIID);
  if (!applies || !target) return;
  // Must live until Select() has returned, since it is what keeps the new row from being applied
  // to the text.
  const auto notApplied = ScopedApplySwitch(applies, false);
  tree->ScrollToNode(target, kCenter);
  list->Select(RowOf(target));
}

// Separators are passed over; a tree without any other child of the root gives an empty node, on
// which MoveSelection() gives up.
NodeID FontFlyout::FirstFamily() const {
  const Ref adapter = Tree<ITreeViewHierarchyAdapter>();
  const NodeID root = adapter->GetRootNode();
  for (int i = 0; i < adapter->GetNumChildren(root); ++i) {
    if (NodeID child = adapter->GetNthChild(root, i); !Utils()->IsSeparatorNode(host_, child)) return child;
  }
  return {};
}

void FontFlyout::ClearSearch() {
  const Ref filters = Owner<IFontFilterManager>();
  filters->ClearSearchString();
  if (!IsExploring()) filters->AddFilter(FilterID::kFindTab);
  QuerySession<FolvaneSessionDataManager>()->Set(kPopupOpenKey, true);
}

void FontFlyout::Search(const KvString& text) {
  Owner<IFontFilterManager>()->SetSearchString(text);
  SelectDefaultRow();  // Also when the same rows were found as before.
  LogFirstUse(Use::kSearch);
}

void FontFlyout::FinishSelection(bool copyName) {
  // The flag and the timer go first, so that RequestCommit() ignores whatever the selection
  // changes below set off.
  QuerySession<FolvaneSessionDataManager>()->Remove(kPopupOpenKey);
  QuerySession<IDeferredCallService>()->StopTimer();
  const Ref tree = Tree<ITreeViewController>();
  if (copyName) {
    Utils()->ShowSelectedNameInEditBox(*tree);
  } else if (const NodeID selected = tree->GetSelectedItem()) {
    // With nothing selected in the tree the earlier index stays.
    SetSelectedIndex(RowOf(selected));
  }
  IVellocUtils::Get()->SetFlagA(true);
}

void FontFlyout::UI_Show(bool show) {
  if (show) {
    const auto commit = [](const std::any& object) {
      // The service holds only a weak pointer, so a call that comes after the flyout is destroyed
      // does nothing.
      const auto* weak = std::any_cast<std::weak_ptr<FontFlyout>>(&object);
      if (const auto flyout = weak ? weak->lock() : nullptr) flyout->CommitSelection();
    };
    // The view is shown once while it is built, before there is a menu to follow.
    if (GetSessionDataFlag(kPopupOpenKey))
      QuerySession<IDeferredCallService>()->StartTimer(commit, kCommitPeriod, IDeferredCallService::Pace::kOnceRested);
  }
  UI_SearchResultView::UI_Show(show);
}

void FontFlyout::RequestCommit() {
  const Ref service = QuerySession<IDeferredCallService>();
  if (GetSessionDataFlag(kPopupOpenKey) && service && service->IsTimerRunning())
    service->RequestCall(std::weak_ptr(std::static_pointer_cast<FontFlyout>(shared_from_this())));
}

void FontFlyout::CommitSelection() {
  const Ref service = QuerySession<IDeferredCallService>();
  // The timer may have been stopped between the request and this call.
  if (!service->IsTimerRunning()) return;
  // While the user is typing, the box is left alone, or the selected name would replace the
  // unfinished text.
  if (!QueryDropDown(host_)->IsBeingTyped()) Utils()->ShowSelectedNameInEditBox(*Tree());
  service->ShowPreview();
  service->SetInCallback(true);
  service->CallDone();
}

void FontFlyout::SelectCurrentFontInList() {
  if (IsSearching(host_) || QueryDropDown(host_)->IsBeingTyped()) return;
  const int index = Owner<IStringListControlData>()->GetIndex(Owner<ITextControlData>()->GetString());
  // Selected without notification, as this only follows the box. A name that is not in the list
  // changes nothing.
  if (index >= 0) Owner<IDropDownListController>()->Select(index, Notify::kNo);
}

void FontFlyout::UpdateLayout() {
  // The layout comes first, because the default row is then centred in the tree's new frame.
  LayOutContent();
  SelectDefaultRow();
}

void FontFlyout::SelectDefaultRow() {
  const Ref tree = Tree<ITreeViewController>();
  tree->DeselectAll();
  NodeID row = NodeOf(selectedIndex_);
  if (IsSearching(host_) || ActiveFilters().size() > 1 || IsExploring()) {
    // The first row found is highlighted but not recorded, so until an index is set again
    // GetSelectedText() returns the text of the box.
    selectedIndex_ = kNoIndex;
    const Ref shown = Owner<IFontMenuTreeData>(kShownFontTreeIID);
    // An empty result gives an empty node; scrolling happens only if the tree accepts the
    // selection.
    row = shown->GetRootChildCount() > 0 ? NodeOf(shown->GetNthRootChild(0)) : NodeID();
  }
  if (tree->Select(row)) Tree<ITreeViewMgr>()->ScrollToNode(row, kCenter);
}

bool FontFlyout::HasNoResults() const {
  // An empty tree counts only while a filter is active.
  return Owner<IFontFilterManager>()->IsFiltering() &&
         Owner<IFontMenuTreeData>(kShownFontTreeIID)->GetRootChildCount() < 1;
}

void FontFlyout::ShowNotice(const KvString& text, std::chrono::milliseconds time) {
  const Ref panel = FindWidget(host_, kNoticePanelWidgetID);
  // A notice that arrives while another is still up is dropped, so the first keeps its full time.
  if (!panel || noticeTimer_.IsRunning()) return;
  const KvRect tree = Tree()->GetFrame();
  FindWidget<ITextControlData>(panel, kNoticeTextWidgetID)->SetString(text);
  panel->SetFrame({tree.left, tree.top - kFilterBandHeight, tree.right, tree.top});
  panel->Show();
  // The panel may be gone before the time is up, hence the weak reference.
  noticeTimer_.StartOnce(time, [weak = WeakRef(panel)] {
    if (const Ref shown = weak.Lock()) shown->Hide();
  });
}

void FontFlyout::LogFirstUse(Use use) {
  // Indexed by the number of the Use value, so the order must match that enumeration.
  static constexpr const char* kValues[] = {"kFontMenuSearch", "kFontMenuTypeahead", "kFontMenuFavorite",
                                            "kFontMenuPreview"};
  const Ref analytics = QuerySession<IAnalytics>();
  if (logged_[ToNumber(use)] || !analytics || !analytics->IsEnabled()) return;
  analytics->Log({.category = "FontMenu", .value = kValues[ToNumber(use)]});
  // Marked only after logging, so a use while analytics is disabled can still be logged later.
  logged_.set(ToNumber(use));
}

// True means that the caller should stop. The refusal holds even where no flyout is found to show
// the notice.
bool RefuseIfOffline(AnyInterface widget) {
  if (IsOnline()) return false;
  if (FontFlyout* flyout = FontFlyout::Of(widget)) flyout->ShowNotice("VLUserOffLineErr"_key);
  return true;
}
