#pragma once

#include <memory>
#include <span>
#include <vector>

#include "filters/filters.h"
#include "fontmenu/font_hierarchy.h"

namespace vl {
struct VLFontFilterCriteria;
}

/// Makes a tree of the rows that it keeps. A filter lives for one rebuild, and never opens a font file.
class IFontFilter {
 public:
  virtual ~IFontFilter() = default;
  virtual FontHierarchy Apply(const IFontSource& source, const FontHierarchy& input) const = 0;
};
using FilterPtr = std::unique_ptr<const IFontFilter>;

/// A filter that can be asked about single rows, and so be one of a group.
class BaseFontFilter : public IFontFilter {
 public:
  /// Keeps the matching families and styles, and a separator only between two kept rows.
  FontHierarchy Apply(const IFontSource& source, const FontHierarchy& input) const override;

  /// Unless overridden, every row of the list proper matches.
  virtual bool MatchesFamily(const IFontSource& source, FontRowID family) const;
  virtual bool MatchesStyle(const IFontSource& source, FontRowID family, FontRowID style) const;

  /// Whether a matching family keeps all its styles, unasked.
  virtual bool IsFamilyLevel() const { return false; }
};
using BaseFilterPtr = std::unique_ptr<const BaseFontFilter>;

/// The rows of the first level that `keeps`, each with all its styles.
template <class Keeps>
FontHierarchy KeepFamilies(const FontHierarchy& input, Keeps keeps) {
  FontHierarchy output;
  for (const FontRowID family : input.GetChildren(FontHierarchy::kRoot)) {
    if (!keeps(family)) continue;
    output.AddNode(family, FontHierarchy::kRoot);
    for (const FontRowID style : input.GetChildren(family)) output.AddNode(style, family);
  }
  return output;
}

/// Adds the family with those of its styles that `keeps`, if there are any. Answers whether it did.
template <class Keeps>
bool AddKeptStyles(FontHierarchy& output, FontRowID family, std::span<const FontRowID> styles, Keeps keeps) {
  bool added = false;
  for (const FontRowID style : styles) {
    if (!keeps(style)) continue;
    if (!std::exchange(added, true)) output.AddNode(family, FontHierarchy::kRoot);
    output.AddNode(style, family);
  }
  return added;
}

/// The styles that `keeps`, under their families. A family with fewer than `fewestStyles` is judged and kept as one
/// row.
template <class Keeps>
FontHierarchy KeepFonts(const FontHierarchy& input, Keeps keeps, std::size_t fewestStyles = 1) {
  FontHierarchy output;
  for (const FontRowID family : input.GetChildren(FontHierarchy::kRoot)) {
    const auto styles = input.GetChildren(family);
    if (styles.size() >= fewestStyles) {
      AddKeptStyles(output, family, styles, keeps);
    } else if (keeps(family)) {
      output.AddNode(family, FontHierarchy::kRoot);
    }
  }
  return output;
}

/// A flat tree of the rows, the lowest rank first; equal ranks keep their order.
template <class Rank>
FontHierarchy InRankOrder(std::vector<std::pair<Rank, FontRowID>> rows, std::size_t limit = SIZE_MAX) {
  std::ranges::stable_sort(rows, {}, &std::pair<Rank, FontRowID>::first);
  FontHierarchy output;
  for (const auto& [rank, row] : std::span(rows).first(std::min(limit, rows.size())))
    output.AddNode(row, FontHierarchy::kRoot);
  return output;
}

// Each of these answers null where there is nothing to filter by.

/// Null for the tabs, the visual properties and "recently added", which have stages of their own.
BaseFilterPtr CreateFilterForId(FilterID id);
BaseFilterPtr CreateGroupForIds(std::span<const FilterID> ids, bool intersect);
std::vector<FilterIDs> SplitIdsByFilterGroup(std::span<const FilterID> active);
BaseFilterPtr CreateActiveIdsFilter(std::span<const FilterID> active);

// local_filters.cpp
BaseFilterPtr CreateLocalFilter(FilterID id);
FilterPtr CreateSearchByNameFilter(KvString text);
FilterPtr CreateRecentlyAddedFilter();

// visual_filters.cpp
BaseFilterPtr CreateClassificationFilter(FilterID id);
FilterPtr CreateAdvPropertiesFilter(FilterID weight, FilterID width, FilterID xHeight, FilterID contrast);
FilterPtr CreateCapStyleFilter(FilterID capStyle, FilterID figureStyle);

// cloud_filters.cpp
FilterPtr CreateTabFilter(FilterID tab);
vl::VLFontFilterCriteria GetCloudClassificationFlags(std::span<const FilterID> active);
FilterPtr CreateVellocClassificationFilter(const vl::VLFontFilterCriteria& criteria);
FilterPtr CreateVellocSimilarityFilter();
