/*
 * Turns file changes in up to three folders into updates of the font catalogue and the disk cache.
 * Registering starts one `DirWatcher` per folder, and each is bound to the folder it stands for.
 * Their batches arrive in `FireFontChangeNotifications`, which sorts every change by file name and
 * folder: download markers and cached files go to the cache, files of the sync service to the
 * fonts that wait for them. Batches of one folder come in order, but those of different folders
 * may overlap.
 */
#include "runtime/font_folder_watchers.h"

#include "catalogue/font_caches.h"
#include "catalogue/font_manager.h"
#include "catalogue/font_repo.h"
#include "catalogue/font_sync.h"
#include "runtime/log.h"
#include "runtime/service/plexar_tech_adapter.h"
#include "runtime/sync_folders.h"
#include "storage/utils.h"

namespace vl {
namespace {

constexpr std::string_view kLogComponent = "vl::FireFontChangeNotifications";

// The name stays counted for as long as its marker file exists, so a download in another process
// shows here too.
void OnDownloadLockChanged(CacheManager& cache, const std::string& name, bool exists) {
  if (exists) {
    cache.InsertFontCount(name);
  } else {
    cache.RemoveFontCount(name);
  }
}

void OnCachedFileChanged(CacheManager& cache, const std::string& key, const std::string& path, bool exists) {
  const FontPtr font = FontRepo::GetInstance()->GetFont(key);
  // A file that belongs to no font in the repository leaves the cache as it is.
  if (!font) return;
  if (!exists) {
    if (cache.EraseIfMissing(font->GetNbID())) {
      VL_LOG(VL_INFO, "file removed successfully from the disk cache ", key);
    }
  } else if (!cache.FindInDiskCache(font->GetNbID()) &&
             cache.InsertFile(key, utils::GetFileSize(path), /*force=*/true)) {
    VL_LOG(VL_INFO, "file added successfully to the disk cache ", key);
  }
}

}  // namespace

void FontFolderWatchers::RegisterSystemFontsUpdateNotification() {
  VL_LOG_AS("vl::FontManager::RegisterSystemFontsUpdateNotification", VL_TRACE,
            "RegisterSystemFontsUpdateNotification called!!");
  CacheManager* cache = mManager.Caches().InUse();
  std::string ownFonts = cache ? cache->Folder() : std::string();
  // The folder is compared as well: a first call without a cache stores an empty path, and a later
  // one with a cache differs from it and restarts all the watchers.
  if (!mWatchers.empty() && ownFonts == mOwnFonts) return;
  mWatchers.clear();
  mOwnFonts = std::move(ownFonts);
  Watch(Folder::kSystemFonts, GetWendleSystemFontsDir());
  Watch(Folder::kPseudoFonts, GetWendlePseudoFontsDir());
  if (cache) {
    Watch(Folder::kOwnFonts, mOwnFonts);
  } else {
    VL_LOG_AS("VLFontManager", VL_INFO, "Empty path encountered in VL cache fonts Directory Watcher ");
  }
}

void FontFolderWatchers::DeRegisterSystemFontsUpdateNotification() {
  VL_LOG_AS("vl::FontManager::DeRegisterSystemFontsUpdateNotification", VL_TRACE,
            "DeRegisterSystemFontsUpdateNotification called!!");
  // `mOwnFonts` keeps its value. The empty list alone makes the next registration start anew.
  mWatchers.clear();
}

void FontFolderWatchers::Watch(Folder folder, const std::string& path) {
  // The folder is bound in front, so the handler learns where a batch comes from, which the
  // entries do not say.
  mWatchers.emplace_back(
      path, mManager.WhileRunning(std::bind_front(&FontFolderWatchers::FireFontChangeNotifications, this, folder)));
}

void FontFolderWatchers::FireFontChangeNotifications(Folder folder, const std::vector<ChangeEntry>& changes) const {
  // May be null. Changes in the sync service's folders are still handled then, since they do not
  // need the cache.
  CacheManager* cache = mManager.Caches().InUse();
  for (const ChangeEntry& change : changes) {
    if (change.fileName.empty()) continue;
    const std::string key = KeyOfFileName(change.fileName);
    // What counts is whether the file is there now, not what happened to it.
    const bool exists = utils::FileExists(change.filePath);
    // Tested first, because the name of a download marker is not a valid cache name and would
    // otherwise be dropped.
    if (!utils::IsValidCacheFileName(key)) {
      if (cache && key.find(kDownloadSuffix) != std::string::npos) OnDownloadLockChanged(*cache, key, exists);
    } else if (folder != Folder::kOwnFonts) {
      OnSyncedFileChanged(folder, key, exists);
    } else if (cache && key == change.fileName) {
      OnCachedFileChanged(*cache, key, change.filePath, exists);
    }
  }
}

// The key may come with or without its leading dot, while the font is looked up with one: "abc"
// becomes ".abc", and ".abc" stays.
void FontFolderWatchers::OnSyncedFileChanged(Folder folder, const std::string& key, bool exists) const {
  VL_LOG(VL_INFO, "Wendle File ", key, " is ", exists ? "Added" : "Removed", " ",
         folder == Folder::kPseudoFonts ? "is a Pseudo font" : "is a System font");
  // A request may have come from a font of an earlier catalogue, which then waits for the same file. The current font
  // is told last, so that the clients hear of it last.
  const FontPtr current = FontRepo::GetInstance()->FindFont(key.starts_with('.') ? key : "." + key);
  for (const FontPtr& font : mManager.Adapter()->Syncs().TakePendingSyncs(key)) {
    // The current font is skipped here because `UpdateFontSyncStatus` below deals with it.
    if (font != current) font->SettleSyncStatusFromFolders();
  }
  UpdateFontSyncStatus(key, exists);
}

}  // namespace vl
