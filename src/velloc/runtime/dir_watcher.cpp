#include "runtime/dir_watcher.h"

#include <deque>
#include <mutex>
#include <optional>

#include "runtime/async_jobs.h"

namespace vl {

/// The batches that wait for the callback. One job at a time works through them: were two batches handled at once,
/// the older one's view of a file could be the one that stays.
class DirWatcher::Backlog : public std::enable_shared_from_this<Backlog> {
 public:
  Backlog(std::string folder, Callback callback) : mFolder(std::move(folder)), mCallback(std::move(callback)) {}

  void Add(const std::vector<os::FolderChange>& changes) {
    Batch batch;
    for (const auto& [name, action] : changes) batch.push_back({name, mFolder + name, action});

    const std::scoped_lock lock(mMutex);
    mBatches.push_back(std::move(batch));
    if (mDelivering) return;
    StartAsyncJob([self = shared_from_this()] { self->Deliver(); });
    mDelivering = true;
  }

 private:
  using Batch = std::vector<ChangeEntry>;

  void Deliver() {
    while (const auto batch = Next()) RunAndIgnoreFailure([&] { mCallback(*batch); });
  }

  std::optional<Batch> Next() {
    const std::scoped_lock lock(mMutex);
    mDelivering = !mBatches.empty();
    if (!mDelivering) return std::nullopt;
    Batch batch = std::move(mBatches.front());
    mBatches.pop_front();
    return batch;
  }

  const std::string mFolder;
  const Callback mCallback;
  std::mutex mMutex;
  std::deque<Batch> mBatches;
  bool mDelivering = false;
};

DirWatcher::DirWatcher(const std::string& folder, Callback callback)
    : mWatcher(folder, [backlog = std::make_shared<Backlog>(folder, std::move(callback))](const auto& changes) {
        RunAndIgnoreFailure([&] { backlog->Add(changes); });
      }) {}

}  // namespace vl
