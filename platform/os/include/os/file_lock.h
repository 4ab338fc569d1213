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

  /// Whether what stands at `path` is no lock file, and can be set aside: anything but a regular file, or one that
  /// this process has no right to open, in a folder that it can write. Any thread.
  static bool IsObstacle(const std::string& path);

  /// Sets aside, as `SetAside` does, what stands at `path` when `IsObstacle`. Processes that find it at once take
  /// turns on a lock of the folder that holds it, which no name in that folder can stand in the way of, so that none
  /// moves the lock file that another has just made in its place. No error, and `newPath` untouched, when nothing is
  /// in the way any more; the error of the lock file when what is wrong is no name in the way, such as a folder that
  /// cannot be written, or a lock file that failed to open for a fault of the disk, which may be another's live lock
  /// and is never moved. Any thread.
  static std::error_code SetAsideObstacle(const std::string& path, std::string* newPath = nullptr);

 private:
  void Open();
  bool Acquire(short type);

  std::string path_;
  Handle handle_;
  std::error_code error_;
};

}  // namespace os
