#pragma once

#include <functional>
#include <string>
#include <vector>

#include "os/folder_watcher.h"

namespace vl {

struct ChangeEntry {
  std::string fileName;
  std::string filePath;
  os::FolderChange::Action action;
};

/// Watches one folder, whose path ends in "/", from its construction on. A folder that is missing then is never
/// watched. Each batch of changes is handed to the callback on an asynchronous job, in order, so the watching thread
/// never waits for it. The destructor does not wait for that job: `WaitForAsyncJobs` does.
class DirWatcher {
 public:
  using Callback = std::function<void(const std::vector<ChangeEntry>&)>;

  DirWatcher(const std::string& folder, Callback callback);

 private:
  os::FolderWatcher mWatcher;
};

}  // namespace vl
