// The two tabs, and the filters of the Explore tab, which ask the cloud-font client.

#include <unordered_map>
#include <unordered_set>

#include "filter_table.h"
#include "folvane/fontmenu/find_list.h"
#include "folvane/fontmenu/font_menu_prefs.h"
#include "folvane/fontmenu/velloc_utils.h"
#include "folvane/object/session.h"
#include "font_filter.h"
#include "velloc/font_set.h"

namespace {

class FontFilterFindTabFilter final : public IFontFilter {
 public:
  FontHierarchy Apply(const IFontSource&, const FontHierarchy& input) const override {
    const CloudRowRange cloudRows = IVellocUtils::Get()->GetCloudRows();
    return KeepFamilies(input, [&](FontRowID family) { return !cloudRows.Contains(family); });
  }
};

class FontFilterExploreTabFilter final : public IFontFilter {
 public:
  FontHierarchy Apply(const IFontSource& source, const FontHierarchy& input) const override {
    const CloudRowRange cloudRows = IVellocUtils::Get()->GetCloudRows();
    // The reverse of the Find tab, except that a cloud row named "-" shows in neither.
    return KeepFamilies(
        input, [&](FontRowID family) { return cloudRows.Contains(family) && source.GetRowFontName(family) != "-"; });
  }
};

class VellocFontClassificationFilter final : public IFontFilter {
 public:
  explicit VellocFontClassificationFilter(const vl::VLFontFilterCriteria& criteria) : criteria_(criteria) {}

  FontHierarchy Apply(const IFontSource& source, const FontHierarchy& input) const override {
    // The library answers with fonts, not rows, so the match goes by font name. The names are
    // collected anew on each call, which lets the result follow the catalogue as it changes.
    const std::unordered_set<std::string> names = MatchingNames();
    return KeepFonts(input, [&](FontRowID row) { return names.contains(source.GetRowFontName(row).Utf8()); });
  }

 private:
  // Takes in all the fonts of each family that the library's filter gives back, not just the
  // display font, because the rows of single styles are tested too.
  std::unordered_set<std::string> MatchingNames() const {
    vl::VLFontSet explore;
    IVellocUtils::Get()->GetExploreFonts(explore);
    const vl::VLFontSet matching = explore.Filter(criteria_);

    std::unordered_set<std::string> names;
    for (std::uint64_t i = 0, families = matching.GetNumFontFamilies(); i < families; ++i) {
      const vl::VLFontFamily family = matching.GetNthFontFamily(i);
      for (std::uint64_t j = 0, fonts = family.GetNumFonts(); j < fonts; ++j)
        names.insert(family.GetNthFont(j).GetFontName());
    }
    return names;
  }

  vl::VLFontFilterCriteria criteria_;
};

/// Gives a flat list in the service's order. Without a reference font, or a row to show, it keeps its input.
class VellocSimilarityFilter final : public IFontFilter {
 public:
  FontHierarchy Apply(const IFontSource& source, const FontHierarchy& input) const override {
    const Ref reference = QuerySession<ISimilarToFontData>();
    if (!reference || reference->GetFontName().IsEmpty()) return input;
    const IVellocUtils::Names similar = IVellocUtils::Get()->GetSimilarFontNames(reference->GetFontName().Utf8());
    const Ref findList = Query<IKillerFindListData>(source);
    if (similar.empty() || !findList) return {};

    // The keys point into the strings of the list above, which has to outlive the map unchanged.
    std::unordered_map<std::string_view, std::size_t> ranks;
    // The rank is the number of names already stored, so a repeated name keeps its first rank and
    // leaves no gap: A, B, A, C gives A 0, B 1 and C 2.
    for (const std::string& name : similar) ranks.emplace(name, ranks.size());

    std::vector<std::pair<std::size_t, FontRowID>> rows;
    // The rows come from the whole master list, not from the input, which is only the fallback.
    for (const QuickApplyFindListNode& entry : findList->GetMasterList()) {
      // The entry of a family with a single font ends in a blank.
      std::string_view name = entry.GetText().Utf8();
      // AddFamilyRows adds that blank, so "Foo " has to become "Foo" to be found among the ranks.
      if (name.ends_with(' ')) name.remove_suffix(1);
      if (const auto rank = ranks.find(name); rank != ranks.end()) rows.emplace_back(rank->second, entry.GetID());
    }
    return rows.empty() ? input : InRankOrder(std::move(rows));
  }
};

bool DemandsAnything(const vl::VLFontFilterCriteria& c) {
  // Each field is compared with the value-initialised value of its type, so zero or false means no
  // demand. A new criterion has to be listed here too, or a filter that asks for it alone is not
  // created.
  const auto any = [](auto... fields) { return (... || (fields != decltype(fields){})); };
  return any(c.classification, c.weight, c.width, c.xHeight, c.contrast, c.capitals, c.numerals, c.favoritesOnly,
             c.recentOnly, c.syncedOnly);
}

}  // namespace

FilterPtr CreateTabFilter(FilterID tab) {
  if (tab == FilterID::kExploreTab) return std::make_unique<FontFilterExploreTabFilter>();
  // Without cloud rows the Find tab has nothing to hide, so it gets no filter; nor does any other
  // tab.
  const bool hasCloudRows = IVellocUtils::Get()->GetFirstCloudNodeId() != CloudRowRange::kNone;
  return tab == FilterID::kFindTab && hasCloudRows ? std::make_unique<FontFilterFindTabFilter>() : nullptr;
}

vl::VLFontFilterCriteria GetCloudClassificationFlags(std::span<const FilterID> active) {
  // A position in the filter table becomes an enumerator by a plain conversion, position 3 giving
  // the weight with value 3, so the tables have to keep the order of the library's enumerators.
  const auto& table = kFilterCategories;
  return {
      .classification = vl::VLFontClassification{table.classifiers.ActivePosition(active)},
      .weight = vl::VLFontWeight{table.weights.ActivePosition(active)},
      .width = vl::VLFontWidth{table.widths.ActivePosition(active)},
      .xHeight = vl::VLFontXHeight{table.xHeights.ActivePosition(active)},
      .contrast = vl::VLFontContrast{table.contrasts.ActivePosition(active)},
      .capitals = vl::VLFontCapitals{table.capStyles.ActivePosition(active)},
      .numerals = vl::VLFontNumerals{table.figureStyles.ActivePosition(active)},
      .favoritesOnly = Contains(active, FilterID::kCloudFavorites) || Contains(active, FilterID::kFavorites),
      .recentOnly = Contains(active, FilterID::kRecentlyAdded),
      .syncedOnly = Contains(active, FilterID::kCloudFonts),
  };
}

// Null if nothing is demanded, which spares the search for names.
FilterPtr CreateVellocClassificationFilter(const vl::VLFontFilterCriteria& criteria) {
  return DemandsAnything(criteria) ? std::make_unique<VellocFontClassificationFilter>(criteria) : nullptr;
}

FilterPtr CreateVellocSimilarityFilter() { return std::make_unique<VellocSimilarityFilter>(); }
