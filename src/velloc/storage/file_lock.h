#pragma once

#include <chrono>
#include <mutex>
#include <string>

#include "os/file_lock.h"

namespace vl {

/// An advisory lock between processes, and between objects of one process, on a lock file of its own. The lock file
/// goes with the last object that uses it. Any thread.
class FileLock {
 public:
  explicit FileLock(const std::string& path);

  /// False when the lock file could not be opened. Every attempt to lock then fails at once.
  bool IsValid() const;

  /// Polls for a shared lock. Gives up early when the library terminates.
  [[nodiscard]] bool TimedLockSharable(std::chrono::milliseconds limit);
  /// The exclusive lock, without waiting.
  bool TryLock();
  void Unlock();
  void UnlockSharable();

 private:
  enum class Attempt { kLocked, kBusy, kFailed };

  Attempt Try(bool (os::FileLock::*tryLock)(), std::string_view operation);

  const bool mExisted;
  mutable std::mutex mMutex;
  os::FileLock mLock;
};

}  // namespace vl
