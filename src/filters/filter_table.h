#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "filters/filters.h"
#include "folvane/fontmenu/font_traits.h"

/// Everything constant about one filter. What does not apply to it is empty.
struct FilterInfo {
  FilterID id{};
  std::string_view label;      ///< A translation key. The misspellings belong to the keys.
  std::string_view analytics;  ///< Followed by "Applied" or "Removed" in an event.
  std::string_view icon;
  std::string_view className;  ///< A class's node name in the flyout, and the key of its tip.
  std::optional<FontClass> fontClass;
};

const FilterInfo& InfoOf(FilterID id);

/// Filters of which one at a time counts: the first active one, in this order. A filter's position, counted from 1,
/// is its value in the cloud's criteria.
struct FilterCategory {
  std::string_view key;
  std::span<const FilterID> ids;

  // For a visual property.
  std::string_view nodeName;
  int FontTraits::*trait = nullptr;
  std::array<int, 2> values{};  ///< With three filters, the regular value; with two, the value of each.

  /// 0 when none is active.
  std::uint32_t ActivePosition(std::span<const FilterID> active) const;
  FilterID ActiveFilter(std::span<const FilterID> active) const;

  /// Every font passes `FilterID::kNone`; an unknown value passes nothing else.
  bool Passes(FilterID id, const FontTraits& traits) const;
};

struct FontFilterCategoryTable {
  FilterCategory classifiers, weights, widths, xHeights, contrasts, capStyles, figureStyles;

  std::array<const FilterCategory*, 6> Properties() const {
    return {&weights, &widths, &xHeights, &contrasts, &capStyles, &figureStyles};
  }
};
extern const FontFilterCategoryTable kFilterCategories;

/// Active filters of one group widen each other, and the groups narrow each other, in this order.
std::span<const FilterIDs> FontFilterGroupTable();

inline bool IsClassification(FilterID id) { return InfoOf(id).fontClass.has_value(); }

inline bool Contains(std::span<const FilterID> ids, FilterID id) { return std::ranges::find(ids, id) != ids.end(); }
