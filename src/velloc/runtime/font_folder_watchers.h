#pragma once

#include <list>

#include "runtime/dir_watcher.h"

namespace vl {

class CacheManager;
class FontManager;

/// Follows the sync service's two folders, to learn which fonts are synced, and the library's own fonts folder, to
/// learn what other processes download and delete. Start and stop it under the API lock.
class FontFolderWatchers {
 public:
  explicit FontFolderWatchers(FontManager& manager) : mManager(manager) {}

  /// Only the first call has an effect, and one that finds the cache in another folder.
  void RegisterSystemFontsUpdateNotification();
  void DeRegisterSystemFontsUpdateNotification();

 private:
  enum class Folder { kOwnFonts, kSystemFonts, kPseudoFonts };

  void Watch(Folder folder, const std::string& path);
  void FireFontChangeNotifications(Folder folder, const std::vector<ChangeEntry>& changes) const;
  void OnSyncedFileChanged(Folder folder, const std::string& key, bool exists) const;

  FontManager& mManager;
  std::list<DirWatcher> mWatchers;
  std::string mOwnFonts;  ///< The folder of the cache that the watchers were started for.
};

}  // namespace vl
