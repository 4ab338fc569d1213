#pragma once

#include <chrono>
#include <string>
#include <system_error>

#include "os/handle.h"

namespace os {

/// An advisory lock on a lock file. It belongs to this object, not to the process: two objects on one path exclude
/// each other even on one thread. It ends with the object or the process. One thread at a time.
class FileLock {
 public:
  /// Opens the lock file, creating it when missing. Takes no lock.
  explicit FileLock(std::string path);

  /// Unlocks, and removes the lock file unless someone else holds it.
  ~FileLock();

  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  bool IsOpen() const { return static_cast<bool>(handle_); }

  /// Why the file did not open or the last attempt failed. No error when the lock was merely busy.
  std::error_code Error() const { return error_; }

  /// Neither waits. A lock that this object already holds is converted.
  [[nodiscard]] bool TryLock();
  [[nodiscard]] bool TryLockShared();

  /// Waits for the exclusive lock, for about `limit` of real time at most, since the injected clocks can stand
  /// still. False when it stayed busy that long or failed; `Error` tells which.
  [[nodiscard]] bool Lock(std::chrono::milliseconds limit);

  void Unlock();

  /// Removes a left-over lock file if it can be locked exclusively at once. True when it was removed.
  static bool RemoveIfUnused(const std::string& path);

 private:
  void Open();
  bool Acquire(short type);

  std::string path_;
  Handle handle_;
  std::error_code error_;
};

}  // namespace os
