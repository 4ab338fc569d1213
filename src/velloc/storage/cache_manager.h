#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "storage/disk_cache.h"
#include "storage/engine_fonts.h"
#include "storage/mem_cache.h"
#include "velloc/font_types.h"

namespace vl {

/// The font cache: engine dictionaries in memory over font files on disk. Any thread.
/// Its lock is recursive and held while the listener runs, so hold no lock of the font model when calling it.
class CacheManager {
 public:
  enum class Kind { kCloudFonts, kUsedFonts };
  enum class Levels { kDisk = 1, kMemory, kMemoryAndDisk };

  struct Settings {
    Kind kind = Kind::kCloudFonts;
    std::uint64_t memoryCapacity = 0;
    std::uint64_t diskCapacity = 0;
    std::size_t maximumFonts = 0;
    std::string cacheFolder;  ///< All that `VLPurgeKind::kEverything` removes.
    std::string fontsFolder;
  };

  CacheManager(const Settings& settings, CacheListener& listener);

  const std::string& Folder() const { return mDisk.Folder(); }

  /// An engine dictionary whose bytes `FreeMemory` can take back. Empty when the engine refuses them.
  SVBaseRef CreateFont(const std::string& fontId, std::shared_ptr<const std::string> bytes) const;

  /// From memory, or else made from the font's file. Empty when neither level has the font.
  SVBaseRef Fetch(const std::string& fontId);

  /// True when one of the levels took the font. Only with `force` does it evict for it; without, a full level is
  /// passed over from then on, until the next forced insertion.
  bool Insert(const std::string& fontId, const SVBaseRef& dictionary, std::string_view bytes, bool force,
              Levels levels);

  /// Registers a file that lies in the folder already. Its name is its key.
  bool InsertFile(const std::string& fileName, std::uint64_t size, bool force);

  bool Erase(const std::string& fontId, const std::string& fileName, Levels levels);
  /// Erases the font from the disk level if its file has gone, with no chance for a new one to arrive in between.
  bool EraseIfMissing(const std::string& fontId);
  bool Clear(VLPurgeKind kind);

  /// Drops the font's dictionary and its bytes without telling the listener.
  void RemoveFromMemCache(const std::string& fontId);

  /// Counts as a use in both levels.
  void Touch(const std::string& fontId);

  bool FindInDiskCache(const std::string& fontId) const;
  bool FindInMemCache(const std::string& fontId) const;
  /// 0 when the disk level does not have the font.
  std::uint64_t GetFontFileSize(const std::string& fontId) const;
  bool HasSpaceFor(std::uint64_t size) const;
  /// The files on disk and the downloads in progress.
  std::size_t GetNumberOfFonts() const;

  void AdaptCapacity(std::int64_t memoryDelta, std::int64_t diskDelta);

  /// Begin and end the count of one download, by the name of its lock file. Neither takes the cache's lock.
  void InsertFontCount(const std::string& name);
  void RemoveFontCount(const std::string& name);

 private:
  template <class Operation>
  auto RunAndAnnounceFailure(Operation operation);

  SVBaseRef CreateFontAndAddToMemCache(const std::string& fontId, const std::string& fileName);
  void StreamFontAndAddToDiskCache(const std::string& fontId, const SVBaseRef& dictionary);
  bool InsertIntoMemory(const std::string& key, const SVBaseRef& dictionary, std::uint64_t size);
  bool InsertOntoDisk(const std::string& key, std::string_view bytes);
  bool ClearLevels(VLPurgeKind kind);
  void SendDeletionCallback();

  const Kind mKind;
  const std::string mCacheFolder;
  CacheListener& mListener;
  const std::shared_ptr<MemDataStoreMap> mDataStores = std::make_shared<MemDataStoreMap>();

  mutable std::recursive_mutex mMutex;
  DiskCache mDisk;
  MemCache mMemory;
  bool mForce = true;  ///< Of the last `Insert`.
  bool mDiskFull = false;
  bool mMemoryFull = false;
  int mWritingDepth = 0;
};

}  // namespace vl
