#pragma once

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "os/handle.h"

namespace os {

struct FolderChange {
  enum class Action { kAdded = 1, kRemoved, kModified, kRenamedFrom, kRenamedTo };

  std::string name;  ///< Relative to the watched folder.
  Action action;
};

/// Watches one folder, without its subfolders, from the moment the constructor returns. A folder that is missing
/// then is never watched. Batches arrive in order on the watcher's own thread.
class FolderWatcher {
 public:
  using Callback = std::function<void(std::vector<FolderChange>)>;

  FolderWatcher(const std::string& folder, Callback onChanges);

  /// Waits for a running callback, so it must not be called from one.
  ~FolderWatcher();

  bool IsWatching() const { return thread_.joinable(); }

 private:
  void Watch();

  Callback onChanges_;
  Handle notifications_;
  int watch_ = -1;
  Handle stop_;
  std::thread thread_;
};

}  // namespace os
