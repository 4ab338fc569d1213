// The filters of installed fonts by what they look like. A variable font has no one look, so it passes none of them.

#include "filter_table.h"
#include "folvane/object/session.h"
#include "font_filter.h"

namespace {

class GenericFontClassification : public BaseFontFilter {
 public:
  FontHierarchy Apply(const IFontSource& source, const FontHierarchy& input) const final {
    return KeepFamilies(input, [&](FontRowID family) { return MatchesFamily(source, family); });
  }

  bool MatchesStyle(const IFontSource&, FontRowID, FontRowID) const final { return true; }
};

class FontClassificationAllClass final : public GenericFontClassification {
 public:
  bool MatchesFamily(const IFontSource&, FontRowID) const override { return true; }
};

/// One class: serif, slab serif, sans serif, script, blackletter, monospace, handwritten or decorative.
class FontClassification final : public GenericFontClassification {
 public:
  explicit FontClassification(FontClass fontClass) : mask_(MaskOf(fontClass)) {}

  bool MatchesFamily(const IFontSource& source, FontRowID row) const override {
    const FamilyPtr& family = source.GetRowFamily(row);
    if (!family || row < source.GetFirstListRowId() || !classifier_) return false;
    const IKvFont::Info& font = family->GetDefaultFace()->GetInfo();
    return font.script == FontScript::kRoman && !font.variable && (classifier_->GetClassMask(*family) & mask_) != 0;
  }

 private:
  const std::uint32_t mask_;
  const Ref<IFontClassifier> classifier_ = QuerySession<IFontClassifier>();
};

/// Keeps the fonts that have every one of some visual properties.
template <std::size_t kFewestStyles>
class TraitFilter final : public IFontFilter {
 public:
  struct Demand {
    const FilterCategory& property;
    FilterID id;
  };

  /// Null when nothing is demanded.
  static FilterPtr Create(std::initializer_list<Demand> demands) {
    auto filter = std::make_unique<TraitFilter>();
    std::ranges::copy_if(demands, std::back_inserter(filter->demands_),
                         [](const Demand& demand) { return demand.id != FilterID::kNone; });
    return filter->demands_.empty() ? nullptr : std::move(filter);
  }

  FontHierarchy Apply(const IFontSource& source, const FontHierarchy& input) const override {
    const Ref classifier = QuerySession<IFontClassifier>();
    if (!classifier) return {};
    const auto passes = [&](FontRowID row) {
      const FontPtr& font = source.GetRowFont(row);
      if (!font || font->GetInfo().variable) return false;
      const FontTraits traits = classifier->GetTraits(*font);
      return std::ranges::all_of(demands_, [&](const Demand& each) { return each.property.Passes(each.id, traits); });
    };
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
  if (const auto fontClass = InfoOf(id).fontClass) return std::make_unique<FontClassification>(*fontClass);
  return std::make_unique<FontClassificationAllClass>();
}

FilterPtr CreateAdvPropertiesFilter(FilterID weight, FilterID width, FilterID xHeight, FilterID contrast) {
  const auto& table = kFilterCategories;
  return FontAdvPropertiesFilter::Create(
      {{table.weights, weight}, {table.widths, width}, {table.xHeights, xHeight}, {table.contrasts, contrast}});
}

FilterPtr CreateCapStyleFilter(FilterID capStyle, FilterID figureStyle) {
  const auto& table = kFilterCategories;
  return AiSupportAddedFilter::Create({{table.capStyles, capStyle}, {table.figureStyles, figureStyle}});
}
