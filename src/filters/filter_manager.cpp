/*
 * Decides which rows the font menu shows, by running the active filters and the search text over
 * the complete font tree. The active list lives in the session preferences and is changed only by
 * command; the search text, the filters put aside and the pending analytics ID live in the
 * manager. A change stores the new list, then ApplyFilters reads it back, runs the stages for the
 * Explore or Find tab, replaces the shown tree and broadcasts that. Stages work on the result of
 * the one before, so their order matters.
 */
#include <optional>

#include "active_filters.h"
#include "filter_table.h"
#include "folvane/fontmenu/font_menu_prefs.h"
#include "folvane/fontmenu/velloc_utils.h"
#include "folvane/fonts/font_mgr.h"
#include "folvane/object/locale.h"
#include "folvane/object/observer.h"
#include "folvane/object/session.h"
#include "font_filter.h"
#include "plugin/factory.h"
#include "velloc/font_types.h"

namespace {

using enum FilterID;

/// Set while the recently-added order runs over rows that other filters have chosen.
constexpr SessionDataKey kOrderingFilteredRowsKey{22};

/// Shared out over the letters of a search text: the shorter it is, the longer fonts wait before they are fetched.
constexpr std::uint32_t kFetchDelayMilliseconds = 2000;

/// Runs filters one after another. The complete tree is only read, and copied only if no filter ran.
class Pipeline {
 public:
  // Keeps references only, so the source and the complete tree must outlive the pipeline.
  Pipeline(const IFontSource& source, const FontHierarchy& complete) : source_(source), complete_(complete) {}

  /// Answers whether there was a filter.
  bool Run(const FilterPtr& filter) {
    // A null filter means that the stage has nothing to do, and the rows pass on unchanged. The
    // first real filter reads the complete tree, later ones the previous result.
    if (filter) rows_ = filter->Apply(source_, rows_ ? *rows_ : complete_);
    return filter != nullptr;
  }

  FontHierarchy TakeResult() {
    if (!rows_) return complete_;
    // Moves the rows out, so this must be the last call on the pipeline.
    return *std::move(rows_);
  }

 private:
  const IFontSource& source_;
  const FontHierarchy& complete_;
  std::optional<FontHierarchy> rows_;
};

class FontFilterManager final : public CKvUnknown<IFontFilterManager> {
 public:
  using CKvUnknown::CKvUnknown;

  // Drops the search text but leaves the active list alone, so the next ApplyFilters filters
  // again. Its own message lets listeners tell a reset from a rebuild.
  void ResetToAllFonts() override {
    searchText_ = {};
    if (const FontHierarchy* complete = CompleteTree()) Show(*complete, kShownFontTreeResetMsg);
  }

  void AddFilter(FilterID id, bool exclusive) override {
    FilterIDs ids = exclusive ? FilterIDs() : GetActiveFilterList();
    if (!Contains(ids, id)) {
      // Similarity works alone, so the current filters are put aside: with kSerif active, saved_
      // becomes {kSerif} and the active list {kSimilar}. RemoveFilter brings them back.
      if (id == kSimilar) saved_ = std::exchange(ids, {});
      ids.push_back(id);
      Activate(std::move(ids));
    }
    // A rebuild has already reported and cleared this. If the filter was active before, no rebuild
    // ran, and the pending ID must not be reported with some later change.
    lastChanged_ = kNone;
  }

  void RemoveFilter(FilterID id) override {
    // Leaving similarity puts the saved filters in front of the active ones: {kSerif} and
    // {kSimilar} join, and erasing kSimilar leaves {kSerif}. For other filters the saved list is
    // untouched.
    FilterIDs ids = id == kSimilar ? std::exchange(saved_, {}) : FilterIDs();
    std::ranges::copy(GetActiveFilterList(), std::back_inserter(ids));
    if (std::erase(ids, id) > 0) Activate(std::move(ids));
  }

  void ClearFilters() override {
    if (!GetActiveFilterList().empty()) Activate({});
  }

  void SetSearchString(KvString text) override {
    searchText_ = std::move(text);
    // Ends similarity because the Explore tab's similarity stage ignores the search text. The text
    // is set first, since this call may already rebuild. It does so only if kSimilar was active,
    // so ApplyFilters is still needed.
    RemoveFilter(kSimilar);
    ApplyFilters();
  }

  void ClearSearchString() override {
    searchText_ = {};
    ApplyFilters();
  }

  void ApplyFilters() override {
    const FontHierarchy* complete = CompleteTree();
    if (!complete) return;
    // With no text, no active filter and allClassesInactive_ set, the menu is deliberately empty.
    // Choosing all classes clears that flag, and then an empty list shows every row of the tab.
    FontHierarchy result = IsFiltering() || !allClassesInactive_ ? RunPipeline(*complete) : FontHierarchy();
    // Has to come before Show, which takes the rows away.
    if (lastChanged_ != kNone) LogFilterAnalytics(std::exchange(lastChanged_, kNone), result);
    Show(std::move(result), kShownFontTreeRebuiltMsg);
  }

  bool IsFilterActive(FilterID id) const override {
    const Ref list = QuerySessionPreferences<IActiveFontFilterListData>();
    return list && list->Contains(id);
  }

  bool HasSearchString() const override { return !searchText_.IsEmpty(); }
  bool IsFiltering() const override { return HasSearchString() || !GetActiveFilterList().empty(); }
  void SetAllClassesInactive(bool inactive) override { allClassesInactive_ = inactive; }
  bool IsAllClassesInactive() const override { return allClassesInactive_; }
  FilterIDs GetSavedFilterList() const override { return saved_; }

  // If several classes are active, the first in list order wins. kAllClasses stands for none.
  FilterID GetActiveClassification() const override {
    const FilterIDs active = GetActiveFilterList();
    const auto found = std::ranges::find_if(active, IsClassification);
    return found == active.end() ? kAllClasses : *found;
  }

  KvString GetFilterLabel(FilterID id) const override { return KvString::Key(InfoOf(id).label); }

  KvString GetSimilarToFontName() const override {
    const Ref reference = QuerySession<ISimilarToFontData>();
    const Ref fonts = QuerySession<IFontMgr>();
    if (!reference || !fonts) return {};
    const KvString& name = reference->GetFontName();
    if (const FontPtr font = fonts->QueryFont(name)) {
      const bool native = static_cast<int>(font->GetInfo().script) == WLocaleSetting::GetLocale().GetUIScript();
      if (!native) return font->GetFullName();
      // As the menus name it: by its family's native name, even where the face itself has none.
      const FamilyPtr family = fonts->QueryFamily(font->GetFamilyName());
      return family ? family->GetNativeFullName(*font) : font->GetNativeFullName();
    }
    // The font manager does not know a cloud font until it is activated.
    return IVellocUtils::Get()->IsCloudFontName(name.Utf8()) ? name : KvString();
  }

  FilterID GetLastChangedFilter() const override { return lastChanged_; }
  void SetLastChangedFilter(FilterID id) override { lastChanged_ = id; }

  void LogFilterAnalytics(FilterID id, const FontHierarchy& result) const override {
    // One filter without rows gives "noResultsFound"; two filters with rows give
    // "filterApplied_OFA". The count is of the stored list, so a search text does not add to it.
    std::string value = result.GetChildCount(FontHierarchy::kRoot) > 0 ? "filterApplied" : "noResultsFound";
    if (GetActiveFilterList().size() > 1) value += "_OFA";
    if (const Ref analytics = QuerySession<IAnalytics>())
      analytics->Log({.category = "font_menu", .name = GetFilterLabel(id).Utf8(), .value = std::move(value)});
  }

 private:
  /// Null when the boss lacks it or its source.
  const FontHierarchy* CompleteTree() const {
    const Ref source = Query<IFontSource>(this);
    const Ref tree = Query<IFontMenuTreeData>(this, kCompleteFontTreeIID);
    if (!source || !tree) return nullptr;
    source->GetRowCount();  // The source fills the tree when it is first asked.
    // Borrowed from the tree data: use it within the call and do not store it.
    return &tree->GetHierarchy();
  }

  void Activate(FilterIDs ids) {
    RunSetActiveFilterListCommand(*this, std::move(ids));
    ApplyFilters();
  }

  void Show(FontHierarchy rows, ClassID change) {
    const Ref shown = Query<IFontMenuTreeData>(this, kShownFontTreeIID);
    if (!shown) return;
    // The rows are in place before the broadcast, so listeners that read the tree see the new
    // ones.
    shown->SetHierarchy(std::move(rows));
    Broadcast(this, change, kShownFontTreeIID, static_cast<IFontFilterManager*>(this));
  }

  FontHierarchy RunPipeline(const FontHierarchy& complete) const {
    const FilterIDs active = GetActiveFilterList();
    // Dereferences the source without a test, so this may run only after CompleteTree has answered
    // a tree.
    Pipeline pipeline(*Query<IFontSource>(this), complete);
    // Without kExploreTab in the list the Find tab's stages run, even if neither tab is listed.
    if (Contains(active, kExploreTab)) {
      FilterExploreTab(pipeline, active);
    } else {
      FilterFindTab(pipeline, active);
    }
    return pipeline.TakeResult();
  }

  /// Having chosen all classes needs no stage: that filter keeps every row.
  void FilterFindTab(Pipeline& pipeline, const FilterIDs& active) const {
    pipeline.Run(CreateTabFilter(kFindTab));
    pipeline.Run(CreateSearchByNameFilter(searchText_));
    const bool filteredByIds = pipeline.Run(CreateActiveIdsFilter(active));
    pipeline.Run(BuildAdvancedPropertiesFilter(active));
    pipeline.Run(BuildCapStyleFilter(active));
    if (!Contains(active, kRecentlyAdded)) return;

    // The mark is set only if the stage for active ids really ran, and is removed straight after,
    // because it is session-wide and would otherwise affect later runs. Without a session store
    // the stage still runs, unmarked.
    const Ref store = filteredByIds ? QuerySession<FolvaneSessionDataManager>() : nullptr;
    if (store) store->Set(kOrderingFilteredRowsKey, true);
    pipeline.Run(CreateRecentlyAddedFilter());
    if (store) store->Remove(kOrderingFilteredRowsKey);
  }

  void FilterExploreTab(Pipeline& pipeline, const FilterIDs& active) const {
    pipeline.Run(CreateTabFilter(kExploreTab));
    if (Contains(active, kCloudSimilar) || Contains(active, kSimilar)) {
      pipeline.Run(CreateVellocSimilarityFilter());
      return;
    }
    pipeline.Run(CreateVellocClassificationFilter(GetCloudClassificationFlags(active)));
    // Counts code points, not bytes, so an accented letter counts once. Four letters wait 2000 / 4
    // = 500 ms, eight wait 250.
    if (pipeline.Run(CreateSearchByNameFilter(searchText_)))
      IVellocUtils::Get()->ScheduleRefresh(kFetchDelayMilliseconds / ToUtf32(searchText_.Utf8()).size());
  }

  // All four arguments have the same type, so the compiler does not notice if two categories are
  // swapped. Keep the order of CreateAdvPropertiesFilter.
  static FilterPtr BuildAdvancedPropertiesFilter(const FilterIDs& active) {
    const auto& table = kFilterCategories;
    return CreateAdvPropertiesFilter(table.weights.ActiveFilter(active), table.widths.ActiveFilter(active),
                                     table.xHeights.ActiveFilter(active), table.contrasts.ActiveFilter(active));
  }

  static FilterPtr BuildCapStyleFilter(const FilterIDs& active) {
    const auto& table = kFilterCategories;
    return CreateCapStyleFilter(table.capStyles.ActiveFilter(active), table.figureStyles.ActiveFilter(active));
  }

  KvString searchText_;
  // Filled while kSimilar is active. Kept in memory only, unlike the active list.
  FilterIDs saved_;
  bool allClassesInactive_ = true;
  FilterID lastChanged_ = kNone;
};
IMPLEMENTATION(FontFilterManager);

}  // namespace
