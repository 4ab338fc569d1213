#pragma once

#include <memory>
#include <vector>

#include "catalogue/font_family.h"
#include "velloc/font_set.h"
#include "velloc/init_params.h"

namespace vl {

/// Which families it holds never changes, so it needs no lock. Any thread.
class FontSet final : public IVLFontSet {
 public:
  explicit FontSet(std::vector<FontFamilyPtr> families) : mFamilies(std::move(families)) {}

  /// The set of all families: by name regardless of case, and grouped by language where the parameters ask for it.
  /// Gives each family its position as its index.
  static std::shared_ptr<FontSet> SortFamilies(std::vector<FontFamilyPtr> families, const InitParams& params);

  const std::vector<FontFamilyPtr>& Families() const { return mFamilies; }

  std::uint64_t GetNumFontFamilies() const override { return mFamilies.size(); }
  VLFontFamily GetNthFontFamily(std::uint64_t position) const override;
  VLFontSet Filter(const VLFontFilterCriteria& criteria) const override;
  VLFontSet FeaturedFonts() const override;

 private:
  const std::vector<FontFamilyPtr> mFamilies;
};

}  // namespace vl
