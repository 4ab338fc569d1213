#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "catalogue/configuration.h"
#include "runtime/guarded.h"
#include "storage/cache_manager.h"
#include "velloc/velloc.h"

namespace vl {

class FontManager;

/// The cache that the cache mode asks for, and its link to the font model. Any thread.
class FontCaches final : private CacheListener {
 public:
  explicit FontCaches(FontManager& manager) : mManager(manager) {}

  /// A cache that exists stays as it is while its folder is the same, also for two callers at once. Answers the error
  /// when there is no memory for a new one.
  std::optional<VLError> CreateIfMissing(const Configuration& config);

  /// Each is null unless the cache mode has it. From then on it, and any that it replaces, lives as long as the font
  /// manager.
  CacheManager* CloudFonts() const { return mCloudFonts.Get().get(); }
  CacheManager* UsedFonts() const { return mUsedFonts.Get().get(); }
  /// The one that downloads go to.
  CacheManager* InUse() const;

  /// Lets the disk capacity follow the bytes that the stored catalogue takes.
  void ReserveForMetadata(CacheManager& cache, std::uint64_t bytes);

  /// Posts `PurgeCacheTask` to the event loop.
  void PurgeCache(VLPurgeKind kind, VLPurgeCacheCallback callback);
  /// On the event loop, or after its end.
  void PurgeCacheTask(VLPurgeKind kind, const VLPurgeCacheCallback& callback);

 private:
  void Create(const Configuration& config);
  /// Keeps the one that `cache` replaces, which other threads may still be using.
  template <class Cache>
  void Replace(Guarded<std::shared_ptr<Cache>>& slot, std::shared_ptr<Cache> cache);

  void OnFontRemoved(const std::string& key) override;
  void OnFileDeleted(const std::string& key) override;
  void OnNoRoomInMemory(const std::string& key) override;

  FontManager& mManager;
  Guarded<std::shared_ptr<CacheManager>> mCloudFonts;
  Guarded<std::shared_ptr<CacheManager>> mUsedFonts;
  Guarded<std::shared_ptr<DiskCache>> mBrowsedFonts;
  std::atomic<std::uint64_t> mReservedMetadataBytes = 0;
  /// Held by `Create`, which looks at a slot and then fills it; taken after the font manager's lock.
  std::mutex mCreateMutex;
  std::vector<std::shared_ptr<const void>> mReplaced;  ///< Only `Create` touches it.
};

}  // namespace vl
