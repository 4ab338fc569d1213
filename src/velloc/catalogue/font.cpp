/*
 * Keeps a font's record, readiness and sync status under one mutex, which is released before the
 * cache, the repository or the manager is called. A requested sync first stores a waiting status,
 * and the outcome replaces it through SetSyncStatus, which tells clients and the family and then
 * the current catalogue's font with the same key. SettleSyncStatus is the gentler way in and
 * yields to a waiting status. Readiness combines a validity flag with what the cache holds, so a
 * font can stop being ready without a call to SetValid.
 */
#include "catalogue/font.h"

#include "catalogue/client_notifier.h"
#include "catalogue/font_caches.h"
#include "catalogue/font_downloader.h"
#include "catalogue/font_manager.h"
#include "catalogue/font_repo.h"
#include "catalogue/font_sync.h"
#include "runtime/library_status.h"
#include "runtime/log.h"
#include "runtime/sync_folders.h"
#include "storage/file_lock.h"
#include "storage/utils.h"

namespace vl {
namespace {

using enum VLFontSyncStatus;

constexpr std::string_view kLogComponent = "VLFontImpl";

/// A sync or an unsync that was asked for and has not been answered yet.
bool IsOnItsWay(VLFontSyncStatus status) { return status == kSyncing || status == kUnsyncing; }

/// Keeps the font manager alive too, which the cache calls. Null when there is no cache.
std::shared_ptr<CacheManager> CacheInUse() {
  const auto manager = FontManager::Current();
  // The aliasing constructor points to the cache while sharing ownership of the manager. If the
  // manager has no cache, the result tests as null although it still owns the manager.
  return manager ? std::shared_ptr<CacheManager>(manager, manager->Caches().InUse()) : nullptr;
}

/// A status change tells the clients why, unless the error says more than that.
bool ExplainsItself(const VLError& error) {
  return error.code == VLErrorCode::Error_RetryLater || error.code == VLErrorCode::Error_SharvelFontDictCreationFailed;
}

}  // namespace

// The key is made from mId because `id` has been moved from by then. This needs mId to be declared
// ahead of mKey.
Font::Font(std::string id, FontRecord record)
    : mId(std::move(id)), mKey(utils::GetFontKey(mId)), mRecord(std::move(record)) {}

bool Font::IsReady() const {
  std::uint64_t checked = 0;
  {
    const std::scoped_lock lock(mMutex);
    if (!mValid) return false;
    // The counter is remembered so that the end of the function can tell whether SetValid ran
    // while the mutex was free.
    checked = mValidity;
  }
  const auto cache = CacheInUse();
  // Without a cache the flag alone decides, and a font in memory needs no look at the disk.
  if (!cache || cache->FindInMemCache(mId)) return true;
  if (cache->FindInDiskCache(mId) && utils::FileExists(GetFontFilePath())) return true;
  // Another thread may have made the font ready since the checks began; its validity stays.
  const std::scoped_lock lock(mMutex);
  // If the count was 4 at the start and SetValid(true) has made it 5, the flag stays true. This
  // call still answers false, and the next one checks afresh.
  if (mValidity == checked) mValid = false;
  return false;
}

std::string Font::GetLocalizedName(VLLanguage language) const {
  switch (language) {
    case VLLanguage::kDefault: return Read(mRecord.localizedNameEn);
    case VLLanguage::kJapanese: return Read(mRecord.localizedNameJa);
  }
  return {};
}

std::vector<VLFont> Font::GetSimilarFonts() const {
  const auto repo = FontRepo::GetInstance();
  std::vector<VLFont> fonts;
  for (const std::string& id : Read(mSimilarFontIds)) {
    // An id that makes no cache key ends the list, as an empty one does.
    const std::string key = utils::GetFontKey(id);
    if (key.empty()) {
      VL_LOG(VL_DEBUG, "Font::GetSimilarFonts fontID is empty");
      break;
    }
    // Ids that the repository does not know are skipped.
    if (FontPtr font = repo->GetFont(key)) fonts.emplace_back(std::move(font));
  }
  return fonts;
}

std::shared_ptr<VLFontFamily> Font::GetFamily() const {
  const FontFamilyPtr family = FontRepo::GetInstance()->GetFamily(GetFamilyName());
  return family ? std::make_shared<VLFontFamily>(family) : nullptr;
}

void Font::Describe(FontRecord record) {
  const std::scoped_lock lock(mMutex);
  // The catalogue may not know the path or size that this font has learned already, so an empty
  // path or a zero size does not wipe them. The display mark, once set, stays too.
  if (record.fontFilePath.empty()) record.fontFilePath = std::move(mRecord.fontFilePath);
  if (record.fileSize == 0) record.fileSize = mRecord.fileSize;
  record.isDisplayFont |= mRecord.isDisplayFont;
  mRecord = std::move(record);
}

// The full name is rebuilt from both parts, so the three stay in step. The PostScript and
// localized names are left alone.
void Font::Rename(const std::string& familyName, const std::string& styleName) {
  const std::scoped_lock lock(mMutex);
  mRecord.familyName = familyName;
  mRecord.styleName = styleName;
  mRecord.name = familyName + " " + styleName;
}

void Font::SetTraits(std::vector<std::string> similarFontIds, FontTags tags, bool recentlyAdded, bool inSyncFolders) {
  const std::scoped_lock lock(mMutex);
  mSimilarFontIds = std::move(similarFontIds);
  mTags = tags;
  mRecentlyAdded = recentlyAdded;
  // A waiting status outranks the folders, since the answer to its request is still to come.
  if (!IsOnItsWay(mSyncStatus)) mSyncStatus = inSyncFolders ? kSynced : kNotSynced;
}

void Font::Sync(bool request, bool updateFamily) { ChangeSync(/*sync=*/true, request, updateFamily); }

void Font::UnSync(bool request) { ChangeSync(/*sync=*/false, request, /*updateFamily=*/true); }

void Font::ChangeSync(bool sync, bool request, bool updateFamily) {
  const VLFontSyncStatus goal = sync ? kSynced : kNotSynced;
  const VLFontSyncStatus waiting = sync ? kSyncing : kUnsyncing;
  const VLFontSyncStatus status = GetSyncStatus();
  if (status == goal) return;
  // Without a request the change is only recorded and announced, and nothing is asked of the
  // service.
  if (!request) return SetSyncStatus(goal, updateFamily);

  const auto manager = FontManager::Current();
  // A second request for the same goal is dropped while the first is waiting. The opposite one
  // goes ahead: a sync may be asked for while an unsync is under way.
  if (status == waiting || !manager) return;
  if (RefusesRequests(kLogComponent, sync ? "Font::Sync" : "Font::Unsync")) return;
  // The status must change first: the outcome can arrive before the request returns.
  SetSyncStatus(waiting, updateFamily);
  SyncFont(*manager, shared_from_this(), sync);
}

bool Font::IsWaitingForSync() const { return IsOnItsWay(GetSyncStatus()); }

// Checks and stores under one lock, so no request can slip in between. Returns the former status,
// or nothing when a request is waiting and the status was left alone.
std::optional<VLFontSyncStatus> Font::StoreSettledSyncStatus(VLFontSyncStatus status) {
  const std::scoped_lock lock(mMutex);
  if (IsOnItsWay(mSyncStatus)) return std::nullopt;
  return std::exchange(mSyncStatus, status);
}

void Font::SetSyncStatus(VLFontSyncStatus status, bool updateFamily, VLError error) {
  // Stored whatever the status was, which is how a waiting status comes to its end.
  StoreSyncStatus(status);
  // A client keeps the font that it heard of last: the current font comes after this one, and for the same reason.
  Announce(status, updateFamily, error);
  PassToCurrentCatalogue(status, updateFamily, std::move(error));
}

void Font::PassSyncStatusToCurrentCatalogue() { PassToCurrentCatalogue(GetSyncStatus(), /*updateFamily=*/true, {}); }

// The requests, their deadlines and the folders' changes know the font that asked, and the user sees the current one.
void Font::PassToCurrentCatalogue(VLFontSyncStatus status, bool updateFamily, VLError error) {
  if (mKey.empty()) return;
  const FontPtr current = FontRepo::GetInstance()->FindFont(mKey);
  // When this font is itself the current one, it has been announced already.
  if (!current || current.get() == this) return;
  const VLFontSyncStatus shown = current->GetSyncStatus();
  // A waiting status passes unless the current font is waiting too or has reached the goal:
  // kSyncing replaces kNotSynced but not kSynced. A settled status passes only to a font that is
  // waiting, so it ends a request and does not override a status settled otherwise.
  const bool passes = IsOnItsWay(status) ? !IsOnItsWay(shown) && shown != (status == kSyncing ? kSynced : kNotSynced)
                                         : IsOnItsWay(shown);
  // `shown` was read without holding the lock until now, so the status is stored only if it is
  // still the same. Losing that race also skips the announcement.
  if (passes && current->StoreSyncStatusIf(shown, status)) current->Announce(status, updateFamily, std::move(error));
}

bool Font::StoreSyncStatusIf(VLFontSyncStatus expected, VLFontSyncStatus status) {
  const std::scoped_lock lock(mMutex);
  if (mSyncStatus != expected) return false;
  mSyncStatus = status;
  return true;
}

void Font::SettleSyncStatus(VLFontSyncStatus status, VLError error) {
  const std::optional<VLFontSyncStatus> before = StoreSettledSyncStatus(status);
  // The family hears of an unchanged status too, marked as no change. While a request is waiting,
  // nothing is stored or announced.
  if (before) Announce(status, /*updateFamily=*/true, std::move(error), /*changed=*/*before != status);
}

void Font::Announce(VLFontSyncStatus status, bool updateFamily, VLError error, bool changed) {
  // Clients hear of settled statuses only; the family below hears of waiting ones as well.
  if (const auto manager = FontManager::Current(); manager && (status == kSynced || status == kNotSynced)) {
    if (status == kSynced) {
      error.text = "Font synced through Wendle:" + GetFontName();
    } else if (!ExplainsItself(error)) {
      error.text = "Font unsynced through Wendle:" + GetFontName();
    }
    manager->Notifier().SendFontStyleUpdateCallBack(
        {}, shared_from_this(), error, status == kSynced ? VLFontDictStatus::kSynced : VLFontDictStatus::kUnsynced);
  }

  const std::string familyName = GetFamilyName();
  if (!updateFamily || familyName.empty()) return;
  if (const FontFamilyPtr family = FontRepo::GetInstance()->GetFamily(familyName)) {
    family->NotifyFontSyncUpdate(status, changed);
  } else {
    VL_LOG(VL_DEBUG, "Font::SetSyncStatus - familyPtr is null for font: ", GetPostScriptName());
  }
}

void Font::SettleSyncStatusFromFolders() {
  // What lies in the folders decides, and it replaces a waiting status too, unlike
  // SettleSyncStatus.
  SetSyncStatus(IsFontInWendleFolders(*this) ? kSynced : kNotSynced, /*updateFamily=*/true);
}

void Font::ScheduleFontDownload(VLFontCallback callback, VLFontOperationMode mode, VLTaskPriority priority) {
  VL_LOG(VL_TRACE, "Font::ScheduleFontDownload() is called!");
  if (IsReady()) {
    VL_LOG(VL_INFO, "Font ", GetFontName(), " is already downloaded.");
    return;
  }
  VL_LOG(VL_INFO, "Scheduling download request for font: ", GetFontName(), " ! ");
  if (mKey.empty()) {
    VL_LOG(VL_DEBUG, "Font::ScheduleFontDownload fontID is empty");
    return;
  }
  // This font may belong to an earlier catalogue.
  const auto manager = FontManager::Current();
  const FontPtr current = manager ? FontRepo::GetInstance()->GetFont(mKey) : nullptr;
  if (!current) {
    VL_LOG(VL_DEBUG, "Font::ScheduleFontDownload : fontPtr is null");
    return;
  }
  manager->Downloader().Fetch(current, std::move(callback), mode, priority);
}

SVBaseRef Font::GetSharvelFontDict() const {
  const auto cache = CacheInUse();
  // The cache is tested separately because IsReady can be true without one.
  return cache && IsReady() ? cache->Fetch(mId) : SVBaseRef();
}

void Font::RequestSharvelFontDict(bool flag, VLFontRequestDictCallback callback) {
  const auto manager = FontManager::Current();
  if (!manager || mId.empty()) return;
  manager->Post({.mTask = [font = shared_from_this(), flag, callback = std::move(callback)] {
    font->SetFontFilePath({});
    if (callback) callback(nullptr, VLFont(font), !flag, VLError());
  }});
}

void Font::FreeMemDataStore() {
  VL_LOG(VL_DEBUG, "Font::FreeMemDataStore - Going to free up memory for font: ", GetPostScriptName());
  // Only the copy in memory goes. The font stays ready if the disk cache and its file still have
  // it.
  if (const auto cache = CacheInUse()) cache->RemoveFromMemCache(mId);
  VL_LOG(VL_DEBUG, "Font::FreeMemDataStore - Freed up memory for font: ", GetPostScriptName());
}

void Font::MarkFontUsed(std::string documentId, VLFontUseOperation operation) {
  const auto manager = FontManager::Current();
  if (manager && !mId.empty()) manager->MarkFontUsed(GetPostScriptName(), documentId, operation);
}

void Font::SetValid(bool valid) {
  // The cache calls fonts under its lock, so a font must not call the cache under its own.
  const auto cache = valid && GetFontFileSize() == 0 ? CacheInUse() : nullptr;
  const std::uint64_t cachedSize = cache ? cache->GetFontFileSize(mId) : 0;

  const std::scoped_lock lock(mMutex);
  mValid = valid;
  // Counted even if the flag keeps its value, because IsReady relies on the number to notice this
  // call.
  ++mValidity;
  if (valid) mRetryCount = kDownloadAttempts;
  // Tested again under the lock, as Describe may have supplied a size in the meantime.
  if (mRecord.fileSize == 0) mRecord.fileSize = cachedSize;
}

void Font::SpendRetry() {
  const std::scoped_lock lock(mMutex);
  // Stops at zero; SetValid(true) restores the full number of attempts.
  if (mRetryCount > 0) --mRetryCount;
}

// Made under the font's mutex, so that two threads that ask at once share one lock.
std::shared_ptr<FileLock> Font::GetFileLock(const std::string& path) {
  const std::scoped_lock lock(mMutex);
  // The first caller's path fixes the lock for the font's lifetime, and later paths are ignored.
  if (!mFileLock) mFileLock = std::make_shared<FileLock>(path);
  return mFileLock;
}

}  // namespace vl
