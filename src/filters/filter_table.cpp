/*
 * Holds the constant data that describes the font filters, with the little logic that reads it.
 * InfoOf finds one filter's record by id, while kFilterCategories ties ordered lists of ids to the
 * font trait that each visual property measures. Within a category, ActivePosition picks the
 * filter that counts, ActiveFilter turns that position back into an id, and Passes compares a
 * font's trait with it. FontFilterGroupTable supplies the groups by which active filters are
 * combined.
 */
#include "filter_table.h"

namespace {

using enum FilterID;

// Rows are found by id, so their order carries no meaning, and trailing fields left out stay
// empty. A row with a font class makes its filter a classification: kSerif is one, kLightWeight is
// not.
constexpr FilterInfo kFilters[] = {
    {kFavorites, "Favorite", "Favorite"},
    {kCloudFonts, "Nimbra", "NimbraFont"},
    {kSimilar, "SimilarTo"},
    {kRecentlyAdded, "RecentlyAddedFitlerStr", "RecentlyAdded"},

    {kSerif, "Serif LabelStr", "Serif", "S_FontClassificationSerif_40_N", "Serif", FontClass::kSerif},
    {kSlabSerif, "Slab Serif LabelStr", "Slab Serif", "S_FontClassificationSlabSerif_40_N", "Slab Serif",
     FontClass::kSlabSerif},
    {kSansSerif, "Sans Serif LabelStr", "Sans Serif", "S_FontClassificationSansSerif_40_N", "Sans Serif",
     FontClass::kSansSerif},
    {kScript, "Script LabelStr", "Script", "S_FontClassificationScript_40_N", "Script", FontClass::kScript},
    {kBlackletter, "Blackletter LabelStr", "Blackletter", "S_FontClassificationBlackletter_40_N", "Blackletter",
     FontClass::kBlackletter},
    {kMonospaced, "Mono LabelStr", "Monospace", "S_FontClassificationMono_40_N", "Mono", FontClass::kMonospaced},
    {kHandwritten, "Handwritten LabelStr", "Handwritten", "S_FontClassificationHand_40_N", "Hand",
     FontClass::kHandwritten},
    {kDecorative, "Decorative LabelStr", "Decorative", "S_FontClassificationDecorative_40_N", "Decorative",
     FontClass::kDecorative},

    {kLightWeight, "LightWeight FilterStr", "weightLight", "S_FontPropWeightLight_28_N"},
    {kRegularWeight, "RegWeight FilterStr", "weightRegular", "S_FontPropWeightRegular_28_N"},
    {kHeavyWeight, "HeavyWeight FilterStr", "weightHeavy", "S_FontPropWeightBold_28_N"},
    {kCondensed, "condensed FilterStr", "widthCondensed", "S_FontPropWidthCondensed_28_N"},
    {kRegularWidth, "RegWidth FilterStr", "widthRegular", "S_FontPropWidthRegular_28_N"},
    {kExtended, "Extended FilterStr", "widthExtended", "S_FontPropWidthWide_28_N"},
    {kLowXHeight, "XHLow FilterStr", "xHeightLow", "S_FontPropXHeightShort_28_N"},
    {kRegularXHeight, "XHReg FilterStr", "xHeightRegular", "S_FontPropXHeightNormal_28_N"},
    {kHighXHeight, "XHHigh FilterStr", "xHeightHigh", "S_FontPropXHeightTall_28_N"},
    {kLowContrast, "LowContrast FilterStr", "contrastLow", "S_FontPropContrastLow_28_N"},
    {kRegularContrast, "RegConrast FilterStr", "contrastRegular", "S_FontPropContrastMedium_28_N"},
    {kHighContrast, "HighContrast FilterStr", "contrastHigh", "S_FontPropContrastHigh_28_N"},
    {kStandardCapitals, "StdCapStyle FilterStr", "StandardCaps", "S_FontPropStandard_45x28_N"},
    {kCapitalsOnly, "CapsOnlyStyle FilterStr", "CapsOnly", "S_FontPropCapsOnly_45x28_N"},
    {kUppercaseFigures, "UpperCase FilterStr", "UpperCase", "S_FontPropDefaultFigureStyle_45x28_N"},
    {kLowercaseFigures, "LowerCase FilterStr", "LowerCase", "S_FontPropOldFigureStyle_45x28_N"},
};

// The order is data: kSansSerif has position 1 and kDecorative 8. Moving an entry changes those
// values and also which filter wins when several are active.
constexpr FilterID kClassifiers[] = {kSansSerif,   kSerif,      kSlabSerif,   kScript,
                                     kBlackletter, kMonospaced, kHandwritten, kDecorative};
// Passes takes the ends of a list of three as below and above the regular value, so the order must
// run from low to high.
constexpr FilterID kWeights[] = {kLightWeight, kRegularWeight, kHeavyWeight};
constexpr FilterID kWidths[] = {kCondensed, kRegularWidth, kExtended};
constexpr FilterID kXHeights[] = {kLowXHeight, kRegularXHeight, kHighXHeight};
constexpr FilterID kContrasts[] = {kLowContrast, kRegularContrast, kHighContrast};
constexpr FilterID kCapStyles[] = {kStandardCapitals, kCapitalsOnly};
constexpr FilterID kFigureStyles[] = {kUppercaseFigures, kLowercaseFigures};

using T = FontTraits;

}  // namespace

// Entries are matched to members by place, so they must follow the declaration order in
// FontFilterCategoryTable. The classifiers have no trait, so Passes may be asked about them only
// with kNone.
constinit const FontFilterCategoryTable kFilterCategories{
    {"classifiers", kClassifiers},
    {"weights", kWeights, "weight", &T::weight, {T::kRegularWeight}},
    {"widths", kWidths, "width", &T::width, {T::kRegularWidth}},
    {"xHeights", kXHeights, "x-Height", &T::xHeight, {T::kRegularXHeight}},
    {"contrasts", kContrasts, "contrast", &T::contrast, {T::kRegularContrast}},
    {"capstyles", kCapStyles, "StdOrCapsOnly", &T::capitalStyle, {T::kStandardCapitals, T::kCapitalsOnly}},
    {"figureStyles", kFigureStyles, "FigureStyle", &T::figureStyle, {T::kUppercaseFigures, T::kLowercaseFigures}},
};

const FilterInfo& InfoOf(FilterID id) {
  // Returned for an id without a row, such as kOpenType, so that callers get a valid reference
  // with empty fields.
  static constexpr FilterInfo kNothing;
  const auto* found = std::ranges::find(kFilters, id, &FilterInfo::id);
  return found == std::end(kFilters) ? kNothing : *found;
}

std::uint32_t FilterCategory::ActivePosition(std::span<const FilterID> active) const {
  // The search walks ids, not the active list: for the weights and active {kHeavyWeight,
  // kLightWeight}, it stops at kLightWeight, index 0, and the result is 1.
  const auto found = std::ranges::find_first_of(ids, active);
  return found == ids.end() ? 0 : found - ids.begin() + 1;
}

FilterID FilterCategory::ActiveFilter(std::span<const FilterID> active) const {
  const std::uint32_t position = ActivePosition(active);
  // Zero must be caught first, because the position is unsigned and subtracting 1 would wrap.
  return position == 0 ? kNone : ids[position - 1];
}

bool FilterCategory::Passes(FilterID id, const FontTraits& traits) const {
  if (id == kNone) return true;
  const int value = traits.*trait;
  // This has to precede the comparisons, or an unknown value could count as lying below or above
  // the regular one.
  if (value == FontTraits::kUnknown) return false;
  // The array of values has two entries in every category, so equal sizes mean a pair of filters,
  // each matched exactly.
  if (ids.size() == values.size()) return value == (id == ids.front() ? values.front() : values.back());
  // With three filters only the first value is used. Were it 5, a trait of 4 would pass the first
  // filter, 5 the middle one and 6 the last.
  if (id == ids.front()) return value < values.front();
  return id == ids.back() ? value > values.front() : value == values.front();
}

std::span<const FilterIDs> FontFilterGroupTable() {
  // Built on the first call and kept, so the returned span stays valid. Each class has a group of
  // its own, so kSerif and kScript, both active, narrow each other.
  static const FilterIDs kGroups[] = {
      {kFavorites},  {kCloudFonts},  {kOpenType, kOpenTypeMember1, kOpenTypeMember2},
      {kSerif},      {kSimilar},     {kSansSerif},
      {kSlabSerif},  {kScript},      {kBlackletter},
      {kMonospaced}, {kHandwritten}, {kDecorative},
      {kAllClasses}, {kExploreTab},
  };
  return kGroups;
}
