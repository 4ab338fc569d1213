/*
 * Turns the list of active filter ids into one filter object, and applies such a filter to the
 * tree of font rows. SplitIdsByFilterGroup sorts the ids into groups, CreateGroupForIds joins the
 * members of a group as a union, and CreateActiveIdsFilter intersects the groups. Apply then walks
 * the families and asks the virtual MatchesFamily and MatchesStyle, which the group classes pass
 * on to the children they own.
 */
#include "font_filter.h"

#include <optional>

#include "filter_table.h"

namespace {

class FontFilterGroup : public BaseFontFilter {
 public:
  explicit FontFilterGroup(std::vector<BaseFilterPtr> children) : children_(std::move(children)) {}

  // One child that judges styles singly is enough to make Apply ask about each style.
  bool IsFamilyLevel() const final { return std::ranges::all_of(children_, &BaseFontFilter::IsFamilyLevel); }

 protected:
  const std::vector<BaseFilterPtr> children_;
};

class FontFilterUnionGroup final : public FontFilterGroup {
 public:
  using FontFilterGroup::FontFilterGroup;

  bool MatchesFamily(const IFontSource& source, FontRowID family) const override {
    return std::ranges::any_of(children_, [&](const auto& child) { return child->MatchesFamily(source, family); });
  }

  bool MatchesStyle(const IFontSource& source, FontRowID family, FontRowID style) const override {
    return std::ranges::any_of(children_,
                               [&](const auto& child) { return child->MatchesStyle(source, family, style); });
  }
};

class FontFilterIntersectionGroup final : public FontFilterGroup {
 public:
  using FontFilterGroup::FontFilterGroup;

  bool MatchesFamily(const IFontSource& source, FontRowID family) const override {
    return std::ranges::all_of(children_, [&](const auto& child) { return child->MatchesFamily(source, family); });
  }

  bool MatchesStyle(const IFontSource& source, FontRowID family, FontRowID) const override {
    // The style's own row is not consulted: the family's row decides for all its styles.
    return MatchesFamily(source, family);
  }
};

BaseFilterPtr CreateGroup(std::vector<BaseFilterPtr> children, bool intersect) {
  if (intersect) return std::make_unique<FontFilterIntersectionGroup>(std::move(children));
  return std::make_unique<FontFilterUnionGroup>(std::move(children));
}

}  // namespace

FontHierarchy BaseFontFilter::Apply(const IFontSource& source, const FontHierarchy& input) const {
  constexpr FontRowID kRoot = FontHierarchy::kRoot;
  const bool isFamilyLevel = IsFamilyLevel();
  FontHierarchy output;
  std::optional<FontRowID> lastSeparator;  // Set while it is the last row of the output.

  for (const FontRowID family : input.GetChildren(kRoot)) {
    const auto styles = input.GetChildren(family);
    if (source.IsSeparatorRow(family)) {
      // Drops a separator at the top or right after another. For A, sep1, B, sep2, C with B
      // filtered out, sep1 is still the last row when sep2 arrives, so the output is A, sep1, C.
      if (lastSeparator || output.GetChildCount(kRoot) == 0) continue;
      output.AddNode(family, kRoot);
      lastSeparator = family;
    } else if (isFamilyLevel || styles.empty()) {
      if (!MatchesFamily(source, family)) continue;
      output.AddNode(family, kRoot);
      for (const FontRowID style : styles) output.AddNode(style, family);
      // A kept row now follows the separator, so it must survive the removal at the end.
      lastSeparator.reset();
    } else if (AddKeptStyles(output, family, styles, [&](FontRowID s) { return MatchesStyle(source, family, s); })) {
      lastSeparator.reset();
    }
  }
  // A separator still remembered here has no kept row after it.
  if (lastSeparator) output.RemoveNode(*lastSeparator);
  return output;
}

bool BaseFontFilter::MatchesFamily(const IFontSource& source, FontRowID family) const {
  return family >= source.GetFirstListRowId();
}

bool BaseFontFilter::MatchesStyle(const IFontSource& source, FontRowID family, FontRowID style) const {
  return (IsFamilyLevel() && MatchesFamily(source, family)) || style >= source.GetFirstListRowId();
}

BaseFilterPtr CreateFilterForId(FilterID id) {
  // kAllClasses needs its own test because it has no row in the filter table, and so no font
  // class.
  return id == FilterID::kAllClasses || IsClassification(id) ? CreateClassificationFilter(id) : CreateLocalFilter(id);
}

BaseFilterPtr CreateGroupForIds(std::span<const FilterID> ids, bool intersect) {
  if (ids.empty()) return nullptr;
  if (ids.size() == 1) return CreateFilterForId(ids.front());
  std::vector<BaseFilterPtr> children;
  for (const FilterID id : ids) {
    // Ids without a filter are left out, because the group calls through every child pointer.
    if (auto child = CreateFilterForId(id)) children.push_back(std::move(child));
  }
  return CreateGroup(std::move(children), intersect);
}

std::vector<FilterIDs> SplitIdsByFilterGroup(std::span<const FilterID> active) {
  std::vector<FilterIDs> lists;
  // Copied by value, since the erasing below must not touch the shared table. The result follows
  // the table's order: active {kSerif, kLightWeight, kFavorites} gives {kFavorites}, {kSerif}, and
  // kLightWeight, which is in no group, is dropped.
  for (FilterIDs members : FontFilterGroupTable()) {
    std::erase_if(members, [&](FilterID id) { return !Contains(active, id); });
    if (!members.empty()) lists.push_back(std::move(members));
  }
  return lists;
}

BaseFilterPtr CreateActiveIdsFilter(std::span<const FilterID> active) {
  std::vector<BaseFilterPtr> filters;
  for (const FilterIDs& ids : SplitIdsByFilterGroup(active)) {
    if (auto filter = CreateGroupForIds(ids, /*intersect=*/false)) filters.push_back(std::move(filter));
  }
  if (filters.empty()) return nullptr;
  // A lone filter is returned unwrapped, so an Apply of its own takes effect. Inside a group, only
  // its matching methods are asked.
  return filters.size() == 1 ? std::move(filters.front()) : CreateGroup(std::move(filters), /*intersect=*/true);
}
