/*
 * Keeps up to 25 unsynced families in descending rank when it builds the list, and shows the first
 * five. The surplus lets the next family move up when one is synced, without a new pass over the
 * repository. Once fewer than five remain, the next request rebuilds the list, unless a flag
 * records that the repository had too few. One mutex guards the list, the flag and the repository
 * pointer.
 */
#include "catalogue/featured_font_manager.h"

#include <algorithm>

#include "runtime/log.h"

namespace vl {
namespace {

constexpr std::string_view kLogComponent = "VLFeaturedFonts";
constexpr std::size_t kShownCount = 5;
constexpr std::size_t kCapacity = 25;

}  // namespace

void FeaturedFontManager::InitWithFontRepo(std::shared_ptr<FontRepo> repo) {
  VL_LOG(VL_TRACE, "Initializing featured fonts manager.");
  if (!repo) {
    VL_LOG(VL_DEBUG, "FeaturedFontManager::InitWithFontRepo : fontrepo is null");
    return;
  }
  const std::scoped_lock lock(mMutex);
  // After the swap the parameter holds the former repository, which is therefore released only
  // after the lock.
  mRepo.swap(repo);
  RebuildList();
}

/// Call it under the lock.
void FeaturedFontManager::RebuildList() {
  VL_LOG(VL_TRACE, "Rebuilding featured font list.");
  if (!mRepo) {
    VL_LOG(VL_DEBUG, "FeaturedFontManager::RebuildList called when font repo ptr in null!");
    return;
  }
  mFamilies = mRepo->GetFamilies();
  std::erase_if(mFamilies, [](const auto& family) { return family->GetSyncStatus() == VLFamilySyncStatus::kSynced; });
  // The sort is stable, so families of equal rank keep the repository's order.
  std::ranges::stable_sort(mFamilies, std::greater(), &FontFamily::GetFeaturedRank);
  // The minimum keeps resize from filling a shorter list with null pointers.
  mFamilies.resize(std::min(mFamilies.size(), kCapacity));
  if (mFamilies.size() < kShownCount) mRepoCameUpShort = true;
}

std::vector<FontFamilyPtr> FeaturedFontManager::GetFeaturedFonts() {
  VL_LOG(VL_TRACE, "Retrieving featured fonts.");
  const std::scoped_lock lock(mMutex);
  // The list is refilled here and not in FamilySynced, so syncing several families in a row costs
  // one rebuild at most.
  if (mFamilies.size() < kShownCount && !mRepoCameUpShort) RebuildList();
  return {mFamilies.begin(), mFamilies.begin() + std::min(mFamilies.size(), kShownCount)};
}

void FeaturedFontManager::FamilySynced(const FontFamilyPtr& family) {
  if (!family) {
    VL_LOG(VL_DEBUG, "FeaturedFontManager::FamilySynced : familyPtr is null");
    return;
  }
  // By name, as `FamilyUnsynced` finds it: the one listed can be that of an earlier catalogue.
  const std::scoped_lock lock(mMutex);
  const auto listed = std::ranges::find(mFamilies, family->GetFamilyName(), &FontFamily::GetFamilyName);
  if (listed != mFamilies.end()) mFamilies.erase(listed);
}

void FeaturedFontManager::FamilyUnsynced(const FontFamilyPtr& family) {
  if (!family) {
    VL_LOG(VL_DEBUG, "FeaturedFontManager::FamilyUnsynced : familyPtr is null");
    return;
  }
  const std::scoped_lock lock(mMutex);
  const std::int32_t rank = family->GetFeaturedRank();
  // back() needs a list that is not empty; an empty one takes any rank.
  if (!mFamilies.empty() && rank <= mFamilies.back()->GetFeaturedRank()) return;
  // Each of its fonts reports the family as unsynced, and a failed sync never took it out.
  if (std::ranges::count(mFamilies, family->GetFamilyName(), &FontFamily::GetFamilyName) != 0) return;

  // The comparison matches the descending order, and a newcomer goes ahead of its equals: rank 7
  // enters 9, 7, 3 at the second place.
  mFamilies.insert(std::ranges::lower_bound(mFamilies, rank, std::greater(), &FontFamily::GetFeaturedRank), family);
  // With more than five listed there are spares again, so a later shortage is worth a rebuild.
  if (mFamilies.size() > kShownCount) mRepoCameUpShort = false;
}

}  // namespace vl
