#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>

#include "storage/cache_listener.h"
#include "storage/lru_index.h"

namespace vl {

/// The font files of one folder, bounded by bytes and by count; the least recently used go first. Files in its
/// subfolder ".p" are pinned: they take their size off the capacity and are never evicted.
/// One thread at a time, except for the downloads in progress.
class DiskCache {
 public:
  /// `deletionListener` may be null.
  DiskCache(std::uint64_t capacity, std::string folder, std::size_t maximumFonts, CacheListener* deletionListener);

  const std::string& Folder() const { return mFolder; }

  /// Each entry's value is its file's name.
  LRUIndex<std::string>& Index() { return mIndex; }
  const LRUIndex<std::string>& Index() const { return mIndex; }

  /// Registers the file, evicting as needed. It is written from `bytes` only when it is missing.
  bool AddFile(const std::string& key, const std::string& fileName, std::uint64_t size,
               std::optional<std::string_view> bytes);

  /// Leaves the whole file or none.
  static bool WriteFileToDisk(const std::string& folder, const std::string& fileName, std::string_view bytes);

  /// A file that is gone already counts as deleted.
  bool DeleteFromDisk(std::string key, const std::string& fileName);

  /// True when no font is left.
  bool Clear(bool removePinned);

  /// Whether a write has made the last error fatal since the last call. The caller sets the status, once it holds no
  /// lock that a refresh needs.
  bool TakeFatalFailure();

  /// With and without the downloads in progress.
  bool IsNumberOfFontsFull() const;
  bool IsNumberOfPhysicalFontsFull() const;

  // The downloads in progress, by the names of their lock files. Any thread.
  void InsertFontCount(const std::string& name);
  void UpdateFontCount(const std::string& endedName);
  std::size_t CountDownloads() const;

 private:
  bool MakeRoom(const std::string& key, std::uint64_t size);
  bool EvictOne();
  bool Register(const std::string& key, const std::string& fileName, std::uint64_t size);
  void Pin(const std::string& key, std::uint64_t size);
  void CountFailedWrite(const std::string& fileName);
  void LogDownloads(const std::string& name) const;

  const std::string mFolder;
  const std::string mPinnedFolder;
  const std::size_t mMaximumFonts;
  CacheListener* const mDeletionListener;

  LRUIndex<std::string> mIndex;
  std::unordered_set<std::string> mPinnedKeys;
  /// The index's count, for the threads that log it without the owner's lock.
  std::atomic<std::size_t> mCurrentNumberOfFonts = 0;
  int mWriteFailures = 0;
  bool mFatalFailure = false;

  mutable std::mutex mDownloadsMutex;
  std::set<std::string> mDownloads;
};

}  // namespace vl
