/*
 * Adds a mutex, logging and a bounded wait to the system's file lock. Try makes one attempt and
 * tells a busy lock from a failed one, and TimedLockSharable repeats it only while the lock is
 * busy. The mutex is held for one attempt at a time and not during the sleep, so another thread
 * can unlock in between.
 */
#include "storage/file_lock.h"

#include <thread>

#include "os/clock.h"
#include "runtime/log.h"
#include "runtime/task_execution.h"
#include "storage/utils.h"

namespace vl {
namespace {

constexpr std::string_view kLogComponent = "VLFileLock";
constexpr std::chrono::milliseconds kPollInterval(2);

}  // namespace

// Opening mLock can create the file, so its existence is tested first; this depends on mExisted
// being declared before mLock.
FileLock::FileLock(const std::string& path) : mExisted(utils::FileExists(path)), mLock(path) {
  if (!mLock.IsOpen()) {
    VL_LOG(VL_ERROR, "FileLock::Constructor - Exception occurred: ", mLock.Error().message());
  } else if (!mExisted) {
    VL_LOG(VL_INFO, "FileLock:Constructor - lock file created :", path);
  }
}

bool FileLock::IsValid() const {
  const std::scoped_lock lock(mMutex);
  return mLock.IsOpen();
}

bool FileLock::TimedLockSharable(std::chrono::milliseconds limit) {
  VL_LOG(VL_TRACE, "FileLock::TimedLockSharable called for : ", limit.count(), "ms!");
  const auto deadline = os::UpTime() + limit;
  while (true) {
    const Attempt attempt = Try(&os::FileLock::TryLockShared, "TimedLockSharable");
    if (attempt != Attempt::kBusy) return attempt == Attempt::kLocked;
    // Tested after the attempt, so a limit of 0 still makes one try.
    if (os::UpTime() >= deadline || IsVLBackgroundTerminated()) return false;
    std::this_thread::sleep_for(kPollInterval);
  }
}

bool FileLock::TryLock() {
  VL_LOG(VL_TRACE, "FileLock::TryLock called!");
  return Try(&os::FileLock::TryLock, "TryLock") == Attempt::kLocked;
}

void FileLock::Unlock() {
  VL_LOG(VL_TRACE, "FileLock::Unlock called!");
  const std::scoped_lock lock(mMutex);
  mLock.Unlock();
}

void FileLock::UnlockSharable() {
  VL_LOG(VL_TRACE, "FileLock::UnlockSharable called!");
  const std::scoped_lock lock(mMutex);
  mLock.Unlock();
}

FileLock::Attempt FileLock::Try(bool (os::FileLock::*tryLock)(), std::string_view operation) {
  const std::scoped_lock lock(mMutex);
  if (!mLock.IsOpen()) return Attempt::kFailed;
  if ((mLock.*tryLock)()) return Attempt::kLocked;
  // No lock and no error means that somebody else holds it.
  if (!mLock.Error()) return Attempt::kBusy;
  VL_LOG(VL_ERROR, "FileLock::", operation, " - Exception occurred: ", mLock.Error().message());
  return Attempt::kFailed;
}

}  // namespace vl
