#include "catalogue/font_set.h"

#include <algorithm>
#include <tuple>

#include "catalogue/featured_font_manager.h"
#include "catalogue/font_manager.h"
#include "storage/utils.h"

namespace vl {
namespace {

bool Meets(const Font& font, const VLFontFilterCriteria& criteria, FontTags required) {
  return font.GetTags().Includes(required) && (!criteria.recentOnly || font.IsRecentlyAdded()) &&
         (!criteria.syncedOnly || font.GetSyncStatus() == VLFontSyncStatus::kSynced);
}

/// The last that is marked as one, or else the first by style name. There must be a font.
FontPtr ChooseDisplayFont(const std::vector<FontPtr>& fonts) {
  const auto marked = std::find_if(fonts.rbegin(), fonts.rend(), std::mem_fn(&Font::IsDisplayFont));
  return marked != fonts.rend() ? *marked : *std::ranges::min_element(fonts, {}, &Font::GetStyleName);
}

/// Null when no font of the family meets the criteria.
FontFamilyPtr FilterFamily(const FontFamily& family, const VLFontFilterCriteria& criteria, FontTags required) {
  if (!family.GetTags().Includes(required) || (criteria.favoritesOnly && !family.IsFavorite())) return nullptr;
  std::vector<FontPtr> fonts = family.Fonts();
  std::erase_if(fonts, [&](const FontPtr& font) { return !Meets(*font, criteria, required); });
  if (fonts.empty()) return nullptr;

  FontFamilyPtr copy = family.CopyWithoutFonts();
  for (const FontPtr& font : fonts) copy->AddFont(font);
  copy->SetDisplayFont(ChooseDisplayFont(fonts));
  return copy;
}

}  // namespace

std::shared_ptr<FontSet> FontSet::SortFamilies(std::vector<FontFamilyPtr> families, const InitParams& params) {
  struct Row {
    bool inSecondGroup;
    std::string foldedName;
    FontFamilyPtr family;
  };
  std::vector<Row> rows;
  rows.reserve(families.size());
  for (FontFamilyPtr& family : families) {
    const bool isOwnLanguage = family->GetDefaultLanguage() == params.language;
    std::string foldedName = utils::ToLowerAscii(family->GetFamilyName());
    rows.push_back({.inSecondGroup = params.allFontsCatalog && isOwnLanguage != params.ownLanguageFirst,
                    .foldedName = std::move(foldedName),
                    .family = std::move(family)});
  }
  std::ranges::stable_sort(rows, {}, [](const Row& row) { return std::tie(row.inSecondGroup, row.foldedName); });

  for (std::size_t position = 0; position < rows.size(); ++position) {
    families[position] = std::move(rows[position].family);
    families[position]->SetFamilyIndex(static_cast<int>(position));
  }
  return std::make_shared<FontSet>(std::move(families));
}

VLFontFamily FontSet::GetNthFontFamily(std::uint64_t position) const {
  return position < mFamilies.size() ? VLFontFamily(mFamilies[position]) : VLFontFamily();
}

VLFontSet FontSet::Filter(const VLFontFilterCriteria& criteria) const {
  const FontTags required = FontTags::CriteriaToFlags(criteria);
  std::vector<FontFamilyPtr> families;
  for (const FontFamilyPtr& family : mFamilies) {
    if (FontFamilyPtr copy = FilterFamily(*family, criteria, required)) families.push_back(std::move(copy));
  }
  return VLFontSet(std::make_shared<FontSet>(std::move(families)));
}

VLFontSet FontSet::FeaturedFonts() const {
  const auto manager = FontManager::Current();
  auto families = manager ? manager->Featured().GetFeaturedFonts() : std::vector<FontFamilyPtr>();
  return families.empty() ? VLFontSet() : VLFontSet(std::make_shared<FontSet>(std::move(families)));
}

}  // namespace vl
