#include "runtime/dir_watcher.h"

#include "runtime/async_jobs.h"

namespace vl {
namespace {

std::vector<ChangeEntry> WithPaths(const std::string& folder, const std::vector<os::FolderChange>& changes) {
  std::vector<ChangeEntry> entries;
  entries.reserve(changes.size());
  for (const auto& [name, action] : changes) entries.push_back({name, folder + name, action});
  return entries;
}

}  // namespace

// One batch at a time: were two handled at once, the older one's view of a file could be the one that stays.
DirWatcher::DirWatcher(const std::string& folder, Callback callback)
    : mWatcher(folder, [folder, callback = std::move(callback), batches = SerialJobs()](const auto& changes) {
        RunAndIgnoreFailure([&] { batches.Start(std::bind_front(callback, WithPaths(folder, changes))); });
      }) {}

}  // namespace vl
