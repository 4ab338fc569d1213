/*
 * Holds the fonts of one family and keeps the family's sync status in step with theirs. Status
 * flows both ways: SetSyncStatus pushes a change under way down to the fonts, and
 * NotifyFontSyncUpdate derives the family's status from what a font reports. The family's lock is
 * taken before a font's, never the other way round, since a font calls nothing while it holds its
 * own. The featured list is told after the family's lock is released.
 */
#include "catalogue/font_family.h"

#include <algorithm>

#include "catalogue/favorites.h"
#include "catalogue/featured_font_manager.h"
#include "catalogue/font_manager.h"
#include "catalogue/font_sync.h"
#include "runtime/library_status.h"
#include "runtime/log.h"

namespace vl {
namespace {

using enum VLFamilySyncStatus;

constexpr std::string_view kLogComponent = "VLFontFamilyImpl";

}  // namespace

FontFamilyPtr FontFamily::CopyWithoutFonts() const {
  // The copy has no display font either, so it is not ready. Each value is read on its own, so a
  // change made meanwhile may show in some of them and not in others.
  auto copy = std::make_shared<FontFamily>(mRecord);
  copy->mIndex = GetFamilyIndex();
  copy->mFavorite = IsFavorite();
  copy->mSyncStatus = GetSyncStatus();
  copy->mTags = GetTags();
  return copy;
}

bool FontFamily::IsReady() const {
  const FontPtr font = DisplayFont();
  return font && font->IsReady();
}

std::uint64_t FontFamily::GetNumFonts() const {
  const std::scoped_lock lock(mMutex);
  return mFonts.size();
}

void FontFamily::AddFont(const FontPtr& font) {
  const std::scoped_lock lock(mMutex);
  // The index is the size before the insertion, so the first font gets 0. Adding the font to
  // another family later overwrites it.
  font->SetFontIndex(static_cast<int>(mFonts.size()));
  mFonts.push_back(font);
}

std::vector<FontPtr> FontFamily::Fonts() const {
  const std::scoped_lock lock(mMutex);
  // A copy, so that callers can walk the fonts without the lock and call methods that take it.
  return mFonts;
}

FontPtr FontFamily::GetFontAt(std::uint64_t position) const {
  const std::scoped_lock lock(mMutex);
  return position < mFonts.size() ? mFonts[position] : nullptr;
}

FontPtr FontFamily::FindFont(const std::string& id) const {
  const std::scoped_lock lock(mMutex);
  const auto found = std::ranges::find(mFonts, id, &Font::GetNbID);
  return found == mFonts.end() ? nullptr : *found;
}

FontPtr FontFamily::DisplayFont() const {
  const std::scoped_lock lock(mMutex);
  return mDisplayFont;
}

void FontFamily::SetDisplayFont(FontPtr font) {
  const std::scoped_lock lock(mMutex);
  // After the swap the parameter holds the old font, which is released only after the lock is.
  mDisplayFont.swap(font);
}

FontTags FontFamily::GetTags() const {
  const std::scoped_lock lock(mMutex);
  return mTags;
}

void FontFamily::UpdateClassificationFlags() {
  const std::scoped_lock lock(mMutex);
  // Adds to the tags already held without resetting them, so it belongs after the fonts have been
  // added and given their traits.
  for (const FontPtr& font : mFonts) mTags.Add(font->GetTags());
}

VLError FontFamily::DownloadStyles() {
  if (!DisplayFont()) return {VLErrorCode::Error_InvalidFont, "Download styles failed due to null display font."};
  // Success means that the downloads were requested, not that they arrived; no callback is passed
  // to report on them.
  for (const FontPtr& font : Fonts()) {
    font->ScheduleFontDownload({}, VLFontOperationMode::kFetch, VLTaskPriority::kNormal);
  }
  return {};
}

void FontFamily::ChangeFavorite(bool favorite, bool notify) {
  // The exchange tells which caller made the change, so two threads that set the same value send
  // it once.
  if (mFavorite.exchange(favorite) == favorite || !notify) return;
  if (const auto manager = FontManager::Current()) SendFavorite(*manager, *this, favorite);
}

bool FontFamily::TakeFavoriteRetry() {
  const std::scoped_lock lock(mMutex);
  // Answers the flag and flips it: from true it answers true, then false, then true again. A
  // refusal thus restores the retry for the next failure.
  return std::exchange(mFavoriteRetryLeft, !mFavoriteRetryLeft);
}

void FontFamily::ChangeSync(bool sync, bool request) {
  const VLFamilySyncStatus goal = sync ? kSynced : kNotSynced;
  const VLFamilySyncStatus waiting = sync ? kSyncing : kUnsyncing;
  const VLFamilySyncStatus status = GetSyncStatus();
  if (status == goal) return;
  // Without a request only the family's own status moves to the goal; the fonts keep theirs.
  if (!request) return SetSyncStatus(goal);

  const auto manager = FontManager::Current();
  if (status == waiting || !manager) return;
  // Checked before the status changes, so a refusal does not leave the family waiting for an
  // answer.
  if (RefusesRequests(kLogComponent, sync ? "FontFamily::Sync" : "FontFamily::UnSync")) return;
  // The status must change first: the outcome can arrive before the request returns.
  SetSyncStatus(waiting);
  SyncFamily(*manager, shared_from_this(), sync);
}

void FontFamily::SetSyncStatus(VLFamilySyncStatus status) {
  {
    const std::scoped_lock lock(mMutex);
    mSyncStatus = status;
    // Fonts already at the goal are skipped: when a family of three with one synced font starts to
    // sync, the other two become syncing. StoreSyncStatus is used because it tells nobody; a font
    // that told its family from here would come back for the lock held now.
    for (const FontPtr& font : mFonts) {
      if (status == kSyncing && font->GetSyncStatus() != VLFontSyncStatus::kSynced) {
        font->StoreSyncStatus(VLFontSyncStatus::kSyncing);
      } else if (status == kUnsyncing && font->GetSyncStatus() != VLFontSyncStatus::kNotSynced) {
        font->StoreSyncStatus(VLFontSyncStatus::kUnsyncing);
      }
    }
  }
  UpdateFeaturedList(status);
}

void FontFamily::NotifyFontSyncUpdate(VLFontSyncStatus fontStatus, bool fontChanged) {
  VLFamilySyncStatus status{};
  {
    // Counted and stored in one step, or two fonts that change together could leave the older count behind.
    const std::scoped_lock lock(mMutex);
    // A report that changed nothing must not end a sync or unsync of the family that is still
    // under way.
    if (!fontChanged && (mSyncStatus == kSyncing || mSyncStatus == kUnsyncing)) return;
    // One font starting to sync does not take a fully synced family back to syncing; the check for
    // unsyncing below mirrors this.
    if (fontStatus == VLFontSyncStatus::kSyncing && mSyncStatus == kSynced) {
      VL_LOG(VL_DEBUG, "FontFamily::NotifyFontSyncUpdate : fontsyncsatue is kvlfontfamilysynced");
      return;
    }
    if (fontStatus == VLFontSyncStatus::kUnsyncing && mSyncStatus == kNotSynced) {
      VL_LOG(VL_DEBUG, "FontFamily::NotifyFontSyncUpdate : fontsyncsatue is kvlfontfamilynotsynced");
      return;
    }
    // A changed font with a settled status ends the family's waiting state even if others are
    // still on their way: with one of three fonts synced, the family becomes partly synced.
    status = StatusAfter(fontStatus);
    mSyncStatus = status;
  }
  UpdateFeaturedList(status);
}

/// Call it under the lock.
VLFamilySyncStatus FontFamily::StatusAfter(VLFontSyncStatus fontStatus) const {
  if (fontStatus == VLFontSyncStatus::kSyncing) return kSyncing;
  if (fontStatus == VLFontSyncStatus::kUnsyncing) return kUnsyncing;
  const auto synced = std::ranges::count(mFonts, VLFontSyncStatus::kSynced, &Font::GetSyncStatus);
  // Must come before the comparison below, or an empty family, with 0 of 0 fonts synced, would
  // count as synced.
  if (synced == 0) return kNotSynced;
  return synced == std::ssize(mFonts) ? kSynced : kPartlySynced;
}

void FontFamily::UpdateFeaturedList(VLFamilySyncStatus status) {
  const auto manager = FontManager::Current();
  if (!manager) return;
  // A partly synced family counts as synced here, and a change under way reports nothing. The
  // family must be owned by a shared pointer, or shared_from_this throws.
  if (status == kPartlySynced || status == kSynced) manager->Featured().FamilySynced(shared_from_this());
  if (status == kNotSynced) manager->Featured().FamilyUnsynced(shared_from_this());
}

}  // namespace vl
