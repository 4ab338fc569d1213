#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "catalogue/font_repo.h"

namespace vl {

/// The families that the service ranks highest and the user has not synced. Any thread.
/// Its lock comes before the repository's.
class FeaturedFontManager {
 public:
  /// Builds the list anew from the repository. A null one changes nothing.
  void InitWithFontRepo(std::shared_ptr<FontRepo> repo);

  /// At most five, the highest rank first.
  std::vector<FontFamilyPtr> GetFeaturedFonts();

  /// Each ignores a null family.
  void FamilySynced(const FontFamilyPtr& family);
  void FamilyUnsynced(const FontFamilyPtr& family);

 private:
  void RebuildList();

  std::mutex mMutex;
  std::shared_ptr<FontRepo> mRepo;
  std::vector<FontFamilyPtr> mFamilies;
  bool mRepoCameUpShort = false;  ///< Rebuilding would not find enough either.
};

}  // namespace vl
