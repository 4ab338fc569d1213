// The filters of installed fonts by what they look like. A variable font has no one look, so it passes none of them.

#include "filter_table.h"
#include "folvane/object/session.h"
#include "font_filter.h"

namespace {

// Judges whole families: Apply asks only MatchesFamily, and a kept family brings all its styles
// along. It replaces the base class's Apply, so separators get no special treatment here.
class GenericFontClassification : public BaseFontFilter {
 public:
  FontHierarchy Apply(const IFontSource& source, const FontHierarchy& input) const final {
    return KeepFamilies(input, [&](FontRowID family) { return MatchesFamily(source, family); });
  }

  bool MatchesStyle(const IFontSource&, FontRowID, FontRowID) const final { return true; }
};

// Lets every row through, so that applied alone it copies the families and their styles unchanged.
class FontClassificationAllClass final : public GenericFontClassification {
 public:
  bool MatchesFamily(const IFontSource&, FontRowID) const override { return true; }
};

template <FontClass kClass>
class FontClassification final : public GenericFontClassification {
 public:
  bool MatchesFamily(const IFontSource& source, FontRowID row) const override {
    const FamilyPtr& family = source.GetRowFamily(row);
    // Without a classifier no family matches, so the result is empty rather than unfiltered. The
    // row check shuts out the recent fonts above the list.
    if (!family || row < source.GetFirstListRowId() || !classifier_) return false;
    const IKvFont::Info& font = family->GetDefaultFace()->GetInfo();
    // The default face answers for the whole family on script and variability. Classes are bits of
    // a mask, so a family may belong to several and pass the filter of each.
    return font.script == FontScript::kRoman && !font.variable &&
           (classifier_->GetClassMask(*family) & MaskOf(kClass)) != 0;
  }

 private:
  // Queried once, when the filter is made, and held for the filter's lifetime; it may be null.
  const Ref<IFontClassifier> classifier_ = QuerySession<IFontClassifier>();
};

using FontClassificationSerif = FontClassification<FontClass::kSerif>;
using FontClassificationSlabSerif = FontClassification<FontClass::kSlabSerif>;
using FontClassificationSansSerif = FontClassification<FontClass::kSansSerif>;
using FontClassificationScript = FontClassification<FontClass::kScript>;
using FontClassificationBlackletter = FontClassification<FontClass::kBlackletter>;
using FontClassificationMonospace = FontClassification<FontClass::kMonospaced>;
using FontClassificationHandwritten = FontClassification<FontClass::kHandwritten>;
using FontClassificationDecorative = FontClassification<FontClass::kDecorative>;

/// Keeps the fonts that have every one of some visual properties.
template <std::size_t kFewestStyles>
class TraitFilter final : public IFontFilter {
 public:
  struct Demand {
    // Only a reference is kept, so the category must outlive the filter. The entries of
    // kFilterCategories do, being static.
    const FilterCategory& property;
    FilterID id;
  };

  /// Null when nothing is demanded.
  static FilterPtr Create(std::initializer_list<Demand> demands) {
    // Made as a non-const object so that the demands can be filled in; the returned pointer then
    // gives only const access.
    auto filter = std::make_unique<TraitFilter>();
    // Dropping kNone changes no result, as every font passes it, but it lets an empty list show
    // that there is nothing to filter by.
    std::ranges::copy_if(demands, std::back_inserter(filter->demands_),
                         [](const Demand& demand) { return demand.id != FilterID::kNone; });
    return filter->demands_.empty() ? nullptr : std::move(filter);
  }

  FontHierarchy Apply(const IFontSource& source, const FontHierarchy& input) const override {
    const Ref classifier = QuerySession<IFontClassifier>();
    // Without traits no demand can be checked, so nothing is kept.
    if (!classifier) return {};
    const FontRowID firstListRow = source.GetFirstListRowId();
    const auto passes = [&](FontRowID row) {
      // The recent fonts above the list are rows of the list as well: kept, they would show twice.
      if (row < firstListRow) return false;
      const FontPtr& font = source.GetRowFont(row);
      // Rows that have no font fail here, before the font is dereferenced for its traits.
      if (!font || font->GetInfo().variable) return false;
      const FontTraits traits = classifier->GetTraits(*font);
      // All demands must hold together: with kLightWeight and kCondensed, a light font of regular
      // width is dropped.
      return std::ranges::all_of(demands_, [&](const Demand& each) { return each.property.Passes(each.id, traits); });
    };
    // For a family with one style, a minimum of 1 tests that style and keeps it under its family.
    // A minimum of 2 tests the family's row instead and adds it without the style.
    return KeepFonts(input, passes, kFewestStyles);
  }

 private:
  std::vector<Demand> demands_;
};

using FontAdvPropertiesFilter = TraitFilter<1>;

/// Judges a family with a single style by its own row.
using AiSupportAddedFilter = TraitFilter<2>;

}  // namespace

BaseFilterPtr CreateClassificationFilter(FilterID id) {
  const auto fontClass = InfoOf(id).fontClass;
  // Any id without a font class ends up here; CreateFilterForId sends only kAllClasses this way.
  if (!fontClass) return std::make_unique<FontClassificationAllClass>();
  // The class is a template argument, so a value known only at run time has to be mapped to its
  // type case by case. A new class needs a case here, or its filter is null.
  switch (*fontClass) {
    case FontClass::kSerif: return std::make_unique<FontClassificationSerif>();
    case FontClass::kSlabSerif: return std::make_unique<FontClassificationSlabSerif>();
    case FontClass::kSansSerif: return std::make_unique<FontClassificationSansSerif>();
    case FontClass::kScript: return std::make_unique<FontClassificationScript>();
    case FontClass::kBlackletter: return std::make_unique<FontClassificationBlackletter>();
    case FontClass::kMonospaced: return std::make_unique<FontClassificationMonospace>();
    case FontClass::kHandwritten: return std::make_unique<FontClassificationHandwritten>();
    case FontClass::kDecorative: return std::make_unique<FontClassificationDecorative>();
  }
  return nullptr;
}

FilterPtr CreateAdvPropertiesFilter(FilterID weight, FilterID width, FilterID xHeight, FilterID contrast) {
  const auto& table = kFilterCategories;
  // Each id must be paired with its own category, since Passes reads an id by its place in that
  // category's list. Ids that are kNone are allowed, and four of them give null.
  return FontAdvPropertiesFilter::Create(
      {{table.weights, weight}, {table.widths, width}, {table.xHeights, xHeight}, {table.contrasts, contrast}});
}

FilterPtr CreateCapStyleFilter(FilterID capStyle, FilterID figureStyle) {
  const auto& table = kFilterCategories;
  // Both categories hold two filters, so these traits are compared for equality, not as below or
  // above a regular value.
  return AiSupportAddedFilter::Create({{table.capStyles, capStyle}, {table.figureStyles, figureStyle}});
}
