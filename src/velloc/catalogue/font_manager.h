#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "catalogue/configuration.h"
#include "runtime/async_jobs.h"
#include "runtime/guarded.h"
#include "runtime/main_loop_runner.h"

namespace vl {

class CatalogStore;
class ClientNotifier;
class FamiliesCatalog;
class FeaturedFontManager;
class FontCaches;
class FontDownloader;
class FontLoader;
class FontLookup;
class FontsUsedTracker;
class PlexarTechAdapter;

/// The library from its start to its end: it owns the pieces, starts and stops them, and is how they find each other.
/// `Init`, `Refresh` and `Shutdown` run under the API lock; everything else on any thread.
class FontManager final : public LoopService, public std::enable_shared_from_this<FontManager> {
 public:
  /// Only the start of the library creates a manager. Everything else asks for the current one, which may be null.
  static std::shared_ptr<FontManager> GetInstance();
  static std::shared_ptr<FontManager> Current();
  static void DeleteInstance();

  FontManager();
  ~FontManager() override;

  /// Answers the new client's identifier; empty when none was registered.
  std::string Init(const InitParams& params);
  void Refresh(std::string accessToken);

  /// Once the loop has ended: stops all other work, waits for it, and lets go of its locks and files.
  void Shutdown();

  std::shared_ptr<const Configuration> Config() const { return mConfig.Get(); }

  /// Null before the first initialisation; from then on it lives as long as the manager.
  PlexarTechAdapter* Adapter() const { return mAdapter.Get().get(); }
  CatalogStore& Catalogs() const;
  ClientNotifier& Notifier() const;
  FamiliesCatalog& Families() const;
  FeaturedFontManager& Featured() const;
  FontCaches& Caches() const;
  FontDownloader& Downloader() const;
  FontLoader& Loader() const;
  FontLookup& Lookup() const;

  /// Guards the pieces' small states. It comes before the runner's lock; no cache or client is called under it.
  [[nodiscard]] std::unique_lock<std::mutex> Lock() const { return std::unique_lock(mMutex); }

  /// `IsVLBackgroundTerminated`, but for good: work that has ended the library from a callback, and runs on after it,
  /// must not take a new start for its own.
  bool IsStopping() const;

  /// From a refresh until its catalogue has been processed.
  bool IsReinitializing() const { return mReinitializing; }
  bool IsShutDown() const { return mShutDown; }
  void EndReinitializing() { mReinitializing = false; }

  /// Wraps work that runs later, on any thread. The work may use the manager and its pieces: it is skipped once the
  /// manager shuts down, and keeps the manager alive while it runs. What it throws is dropped.
  template <class Work>
  auto WhileRunning(Work work) {
    return [self = weak_from_this(), work = std::move(work)]<class... Arguments>(Arguments&&... arguments) mutable {
      const auto manager = self.lock();
      if (manager && !manager->mShutDown) RunAndIgnoreFailure([&] { work(std::forward<Arguments>(arguments)...); });
    };
  }

  /// `WhileRunning` on the event loop, and on a thread of its own.
  void Post(VLEvent event);
  void StartJob(Task job);

  void MarkFontUsed(const std::string& postScriptName, const std::string& documentId, VLFontUseOperation operation);

  void InitialUpdateCache() override;
  bool StartServiceClient() override;
  bool RefreshFavorites() override;
  void ExpirePendingSyncRequests() override;
  void AbortAllPendingTasks() override;

 private:
  struct Pieces;

  bool IsHealthy() const;
  void Restart(const InitParams& params);
  void Start(const InitParams& params);
  std::optional<VLError> Configure(InitParams params);
  void StartTracker(const Configuration& config);

  mutable std::mutex mMutex;
  Guarded<std::shared_ptr<const Configuration>> mConfig;
  std::atomic<bool> mReinitializing = false;
  std::atomic<bool> mShutDown = false;

  const std::unique_ptr<Pieces> mPieces;
  Guarded<std::shared_ptr<PlexarTechAdapter>> mAdapter;
  Guarded<std::shared_ptr<FontsUsedTracker>> mTracker;
};

}  // namespace vl
