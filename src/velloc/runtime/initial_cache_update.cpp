/*
 * Brings the caches in line with the font files that are already on disk. Each folder of the
 * layout is visited in turn; valid font files are entered into the cache that belongs to it, and
 * leftover marker files are removed if nobody uses them. A folder without a cache is only logged.
 */
#include "runtime/initial_cache_update.h"

#include "os/file_lock.h"
#include "runtime/log.h"
#include "runtime/task_execution.h"
#include "storage/utils.h"

namespace vl {
namespace {

constexpr std::string_view kLogComponent = "VLEventLoopRunner";

void AddExistingFontFiles(const std::string& folder, CacheManager& cache) {
  // The start has set aside whatever stood in the folder's way; one that is a link again now is left alone.
  if (!utils::IsInsideDataFolder(folder)) {
    VL_LOG(VL_WARN, "MainLoopRunner::InitialUpdateCache skips ", folder, ", which leads out of the data folder");
    return;
  }
  // A folder that cannot be listed counts as empty.
  for (const std::string& name : utils::FetchFilesInDirectory(folder).value_or(std::vector<std::string>())) {
    // Asked before each file, so that shutting down need not wait for a large folder to be
    // finished.
    if (IsVLBackgroundTerminated()) return;
    const std::string path = folder + name;
    // Markers are sorted out before the name is tested, so they never enter the cache as fonts.
    if (utils::EndsWith(name, kDownloadSuffix) || utils::EndsWith(name, kLockSuffix)) {
      os::FileLock::RemoveIfUnused(path);
    } else if (utils::IsValidCacheFileName(name) && !utils::DirectoryExists(path) &&
               cache.InsertFile(name, utils::GetFileSize(path), /*force=*/true)) {
      VL_LOG(VL_INFO, " font successfully added through InitialUpdateCacheUtil to the disk cache ", name);
    }
  }
}

void InitialUpdateCache(std::string_view description, const std::string& folder, CacheManager* cache) {
  // An empty path means that there is nothing to visit, and the log stays silent about it.
  if (folder.empty()) return;
  VL_LOG(VL_INFO, "MainLoopRunner::InitialUpdateCacheUtil called for ", description);
  VL_LOG(VL_TRACE, "MainLoopRunner::InitialUpdateCache() called!");
  VL_LOG(VL_INFO, "MainLoopRunner::InitialUpdateCache updating cache of path ", folder);
  if (cache) AddExistingFontFiles(folder, *cache);
}

}  // namespace

void InitialUpdateCacheUtil(const CacheLayout& folders, CacheManager* cloudFonts, CacheManager* usedFonts) {
  VL_LOG(VL_TRACE, "MainLoopRunner::InitialUpdateCacheUtil() called!");
  InitialUpdateCache("font families directory", folders.cloudFonts, cloudFonts);
  InitialUpdateCache("browser genre font  directory", folders.browsedFonts, nullptr);
  InitialUpdateCache("found fonts directory", folders.activatedFonts, usedFonts);
  VL_LOG(VL_INFO, "MainLoopRunner::InitialUpdateCacheUtil() ended");
}

}  // namespace vl
