/*
 * Keeps an index of recently used fonts in step with the font files of one folder. AddFile looks
 * for the file, makes room for a new key, writes the bytes if the file is missing, and then
 * registers the entry or pins it. Eviction, clearing and a refused registration go through
 * DeleteFromDisk, which drops the entry only once the file is gone. Pinned fonts stay out of the
 * index and lower its capacity instead. The set of downloads has a mutex of its own; all other
 * state relies on the caller to admit one thread at a time.
 */
#include "storage/disk_cache.h"

#include <utility>

#include "runtime/library_status.h"
#include "runtime/log.h"
#include "runtime/task_execution.h"
#include "storage/file.h"
#include "storage/utils.h"

namespace vl {
namespace {

constexpr std::string_view kLogComponent = "DiskCache";
// Five failed writes of new fonts pass without an error status; the sixth sets a fatal one. A
// successful write in between does not reset the count.
constexpr int kToleratedWriteFailures = 5;

void LogRefusal(const std::string& key, std::uint64_t size) {
  VL_LOG(VL_WARN, "DiskCache: Failed adding fontID :", key, " of Size: ", size);
}

}  // namespace

DiskCache::DiskCache(std::uint64_t capacity, std::string folder, std::size_t maximumFonts,
                     CacheListener* deletionListener)
    : mFolder(std::move(folder)),
      mPinnedFolder(mFolder + ".p/"),
      mMaximumFonts(maximumFonts),
      mDeletionListener(deletionListener),
      mIndex(capacity) {
  VL_LOG(VL_TRACE, "DiskCache: Constructor called with capacity: ", capacity);
}

bool DiskCache::AddFile(const std::string& key, const std::string& fileName, std::uint64_t size,
                        std::optional<std::string_view> bytes) {
  if (key.empty() || fileName.empty()) return false;
  // The pinned folder is asked first, so a file that lies in both folders counts as pinned.
  const bool inPinnedFolder = utils::FileExists(mPinnedFolder + fileName);
  const bool found = inPinnedFolder || utils::FileExists(mFolder + fileName);
  // A pinned key stays pinned after its file has gone, so its bytes are written back to the pinned
  // folder.
  const bool pinned = inPinnedFolder || mPinnedKeys.contains(key);
  const bool known = mIndex.Find(key) || mPinnedKeys.contains(key);
  if (!found && !bytes) {
    VL_LOG(VL_WARN, "DiskCache: File was not found and there is no data to write, return error :", key,
           " of Size: ", size);
    return false;
  }
  // Must come before the write. A newly found pinned file needs the room as well, because Pin
  // takes its size off the capacity.
  if (!known && !MakeRoom(key, size)) return false;

  if (!found) {
    VL_LOG(VL_INFO, known ? "DiskCache: Overriding fontID in cache :" : "DiskCache: Adding fontID in cache :", key);
    if (!WriteFileToDisk(pinned ? mPinnedFolder : mFolder, fileName, *bytes)) {
      if (!known) CountFailedWrite(fileName);
      LogRefusal(key, size);
      return false;
    }
  }
  if (!pinned) return Register(key, fileName, size);
  Pin(key, size);
  return true;
}

/// False only for a file that would not fit into the empty cache.
bool DiskCache::MakeRoom(const std::string& key, std::uint64_t size) {
  // Tested before any eviction, or else a font that can never fit would empty the cache in vain.
  if (size > mIndex.Capacity()) {
    LogRefusal(key, size);
    SetVlError({VLErrorCode::Error_DiskCacheCapacityReached,
                "DiskCache::AddFile - Writing file to disk failed! fontID: " + key});
    return false;
  }
  // With a maximum of 3 fonts and 3 in the index, one goes even if bytes are free, so the new font
  // becomes the third. A failed eviction ends the loop, which would otherwise try the same entry
  // forever; Register can still refuse the font afterwards.
  while (!mIndex.HasRoomFor(size) || mIndex.Count() >= mMaximumFonts) {
    if (!EvictOne()) break;
  }
  return true;
}

bool DiskCache::EvictOne() {
  return !mIndex.IsEmpty() && DeleteFromDisk(mIndex.LeastRecentlyUsed().key, mIndex.LeastRecentlyUsed().value);
}

bool DiskCache::Register(const std::string& key, const std::string& fileName, std::uint64_t size) {
  // A file without an entry would never be evicted, so a refused one is removed again.
  if (!mIndex.Add(key, fileName, size)) {
    DeleteFromDisk(key, fileName);
    return false;
  }
  mCurrentNumberOfFonts = mIndex.Count();
  return true;
}

void DiskCache::Pin(const std::string& key, std::uint64_t size) {
  // The set's insertion guards the subtraction below, so registering the same pinned file twice
  // lowers the capacity once. A capacity of 100 with a pinned file of 30 leaves 70 for the others.
  if (size == 0 || !mPinnedKeys.insert(key).second) return;
  // The key may have been an ordinary entry until now; left in the index, it could be evicted and
  // its size would count twice.
  mIndex.Remove(key);
  mIndex.AdaptCapacity(-static_cast<std::int64_t>(size));
  mCurrentNumberOfFonts = mIndex.Count();
}

void DiskCache::CountFailedWrite(const std::string& fileName) {
  if (++mWriteFailures <= kToleratedWriteFailures) return;
  SetVlError({.code = VLErrorCode::Error_DiskWriteFailed,
              .text = "DiskCache::AddFile - Writing file to disk failed! fileName: " + fileName,
              .fatal = true});
  mFatalFailure = true;
}

bool DiskCache::TakeFatalFailure() { return std::exchange(mFatalFailure, false); }

bool DiskCache::WriteFileToDisk(const std::string& folder, const std::string& fileName, std::string_view bytes) {
  VL_LOG(VL_TRACE, "DiskCache:WriteFileToDisk() called for file : ", fileName);
  // A true result is the error here.
  if (utils::CreateSubDirectories(folder)) {
    VL_LOG(VL_ERROR, "DiskCache::WriteFileToDisk directory creation failed");
    return false;
  }
  // Also false when the file's lock is busy, since File does not wait in order to write.
  return File(folder + fileName).Write(bytes);
}

// The key is a copy, because the caller's may be that of the entry that goes.
bool DiskCache::DeleteFromDisk(std::string key, const std::string& fileName) {  // NOLINT(performance-*)
  VL_LOG(VL_TRACE, "DiskCache::DeleteFromDisk deletion call for key ", key, " and filename is ", fileName);
  const std::string path = mFolder + fileName;
  const bool deleted = utils::RemoveFile(path) || !utils::FileExists(path);
  if (deleted) {
    VL_LOG(VL_INFO, "DiskCache::DeleteFromDisk(): removing file ", path);
    // During an eviction fileName refers into the entry removed here, so it must not be read after
    // this line; path and key are copies.
    mIndex.Remove(key);
    mCurrentNumberOfFonts = mIndex.Count();
  } else {
    VL_LOG(VL_ERROR, "DiskCache::DeleteFromDisk(): Unable to delete file ", path);
  }
  if (!mDeletionListener) return deleted;
  // False even if the file was deleted, which also stops the eviction loops of MakeRoom and Clear
  // during termination.
  if (IsVLBackgroundTerminated()) return false;
  mDeletionListener->OnFileDeleted(key);
  return deleted;
}

bool DiskCache::Clear(bool removePinned) {
  // Stops at the first file that cannot be deleted. That entry and the more recently used ones
  // stay, and the answer is false.
  while (EvictOne()) {
  }
  if (removePinned) utils::RemoveDirectory(mPinnedFolder);
  return mIndex.IsEmpty();
}

bool DiskCache::IsNumberOfFontsFull() const {
  const std::size_t downloads = CountDownloads();
  VL_LOG(VL_TRACE, "IsNumberOfFontsFull:mCurrentNumberOfFonts is ", mIndex.Count(), " and mDtmpCount is ", downloads);
  // With a maximum of 10, 8 files and 2 downloads are full here, while IsNumberOfPhysicalFontsFull
  // still answers false.
  return mIndex.Count() + downloads >= mMaximumFonts;
}

bool DiskCache::IsNumberOfPhysicalFontsFull() const {
  VL_LOG(VL_TRACE, "IsNumberOfPhysicalFontsFull:mCurrentNumberOfFonts is ", mIndex.Count());
  return mIndex.Count() >= mMaximumFonts;
}

void DiskCache::InsertFontCount(const std::string& name) {
  const std::scoped_lock lock(mDownloadsMutex);
  // A set, so a name inserted twice counts as one download and ends with one erase.
  mDownloads.insert(name);
  LogDownloads(name);
}

void DiskCache::UpdateFontCount(const std::string& endedName) {
  const std::scoped_lock lock(mDownloadsMutex);
  mDownloads.erase(endedName);
  LogDownloads(endedName);
}

std::size_t DiskCache::CountDownloads() const {
  const std::scoped_lock lock(mDownloadsMutex);
  return mDownloads.size();
}

// The caller holds mDownloadsMutex, which is not recursive, so CountDownloads must not be called
// from here.
void DiskCache::LogDownloads(const std::string& name) const {
  if (!IsLogLevelEnabled(VL_INFO)) return;
  std::string names;
  for (const std::string& download : mDownloads) names += download + " , ";
  VL_LOG(VL_INFO, "UpdateFontCount count is ", mCurrentNumberOfFonts.load(), " and font is ", name, "with dtmp ",
         names);
}

}  // namespace vl
