#pragma once

#include <algorithm>
#include <array>

#include "filters/filters.h"
#include "folvane/fontmenu/font_menu_prefs.h"
#include "folvane/fontmenu/searchable_drop_down.h"
#include "folvane/fontmenu/velloc_utils.h"
#include "folvane/object/observer.h"
#include "folvane/widgets/tree_view.h"
#include "fontmenu/font_hierarchy.h"
#include "fontmenu/font_menu_utils.h"
#include "fontmenu/popup_widgets.h"

// What the popup's widgets ask about their surroundings. `widget` is any interface of one of them.

/// In the session's data while the popup is open.
inline constexpr SessionDataKey kPopupOpenKey{23};
/// There once the user has removed the onboarding prompt.
inline constexpr SessionDataKey kPromptRemovedKey = NamedID("OnboardingPromptRemoved");

inline NodeID NodeOf(FontRowID row) { return IntNodeID::Create(static_cast<std::int32_t>(row)); }

/// The root for no node.
inline FontRowID RowOf(const NodeID& node) {
  const auto* id = node.As<IntNodeID>();
  return id ? static_cast<FontRowID>(id->Get()) : FontHierarchy::kRoot;
}

inline const FilterIDs& ActiveFilters() { return QuerySessionPreferences<IActiveFontFilterListData>()->GetFilterIDs(); }
inline bool IsActive(FilterID id) { return QuerySessionPreferences<IActiveFontFilterListData>()->Contains(id); }
inline bool IsExploring() { return IsActive(FilterID::kExploreTab); }

/// What every opening of the popup takes away. The similar-fonts filter goes first: removing it brings back the
/// filters that it had put aside, the tab among them.
inline constexpr std::array kFiltersOffFindTab{FilterID::kSimilar, FilterID::kCloudSimilar, FilterID::kExploreTab};

/// Where every opening of the popup starts.
inline void ReturnToFindTab(IFontFilterManager& filters) {
  for (const FilterID id : kFiltersOffFindTab) filters.RemoveFilter(id);
  filters.AddFilter(FilterID::kFindTab);
}

inline bool IsOffFindTab() { return std::ranges::any_of(kFiltersOffFindTab, IsActive); }

inline bool IsSearching(AnyInterface widget) {
  const Ref filters = QueryFromOwner<IFontFilterManager>(widget);
  return filters && filters->HasSearchString();
}

/// Styles stand by themselves, not under their families.
inline bool IsFlatList(AnyInterface widget) {
  return IsSearching(widget) || IsActive(FilterID::kSimilar) || IsActive(FilterID::kRecentlyAdded);
}

inline Ref<QYSearchableDropDownListView> QueryDropDown(AnyInterface widget) {
  return QueryFromOwner<QYSearchableDropDownListView>(widget);
}

/// The window around the menu's result view. Null for none.
inline qynui::UI_SearchResultFlyout* FindFlyout(const Ref<QYSearchableDropDownListView>& menu) {
  qynui::UI_SearchResultView* results = menu ? menu->GetResultView() : nullptr;
  return results ? results->UI_FindEnclosing<qynui::UI_SearchResultFlyout>() : nullptr;
}

inline const FontRowViews& RowViewsOf(PreviewSize size) {
  return size == PreviewSize::kSmall ? kSmallRows : size == PreviewSize::kLarge ? kLargeRows : kMediumRows;
}

/// Gives a family widget's apply switch a value until the scope ends.
inline auto ScopedApplySwitch(const Ref<IBoolData>& applies, bool value) {
  const bool former = applies->Get();
  applies->Set(value);
  return OnScopeExit([applies, former] { applies->Set(former); });
}

/// The row of the tree that a widget is, or is in.
class FontRow {
 public:
  explicit FontRow(AnyInterface widget)
      : node_(GetData<ITreeNodeIDData>(QuerySelfOrParentFor<ITreeNodeIDData>(widget))),
        source_(QueryFromOwner<IFontSource>(widget)),
        adapter_(QueryParentFor<ITreeViewHierarchyAdapter>(widget)) {}

  const NodeID& Node() const { return node_; }
  FontRowID ID() const { return RowOf(node_); }

  // Empty outside a font menu.
  KvString Text() const { return source_ ? source_->GetRowText(ID()) : KvString(); }
  KvString FontName() const { return source_ ? source_->GetRowFontName(ID()) : KvString(); }
  FamilyPtr Family() const { return source_ ? source_->GetRowFamily(ID()) : nullptr; }

  bool IsType1() const {
    const FamilyPtr family = Family();
    return family && family->GetDefaultFace()->GetInfo().type == IKvFont::Type::kType1;
  }

  int CountStyles() const { return adapter_ && node_ ? adapter_->GetNumChildren(node_) : 0; }
  bool IsUnderRoot() const { return !adapter_ || adapter_->GetParentNode(node_) == adapter_->GetRootNode(); }
  /// Unlike `IsUnderRoot`, false outside a tree.
  bool IsFamilyInTree() const { return adapter_ && IsUnderRoot(); }

  /// Activating it means a whole family, not one font.
  bool SyncsAsFamily() const { return !adapter_ || (IsUnderRoot() && CountStyles() > 0); }

 private:
  NodeID node_;
  Ref<IFontSource> source_;
  Ref<ITreeViewHierarchyAdapter> adapter_;
};
