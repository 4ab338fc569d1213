/*
 * Passes news of failed reads and writes, and of things set aside, to listeners. The `On...`
 * functions store a listener under `noticeMutex`; the `Note...` functions pick it up under the
 * same lock and call it after the lock is released, on the thread that had the failure. The
 * listeners for failures are taken out before the call, so they hear one failure per registration,
 * while the one for things set aside stays. Errors come back unchanged, so a caller can return the
 * result directly.
 */
#include <cerrno>
#include <mutex>
#include <utility>

#include "os/controls.h"
#include "os/errors.h"
#include "os/file_system.h"

namespace os {
namespace {

// Each notice is emptied once it has been called.
std::mutex noticeMutex;
std::function<void(const std::string&)> diskFullNotice;
std::function<void(const std::string&, const std::error_code&)> notWritableNotice;
std::string notWritableFolder;                                               ///< Ends in "/".
std::function<void(const std::string&, const std::string&)> setAsideNotice;  ///< Kept: each is told.
std::function<void(const std::string&)> notReadableNotice;
std::string notReadableFolder;  ///< Ends in "/".

}  // namespace

bool MeansDiskFull(const std::error_code& error) {
  // `std::errc` has no name for `EDQUOT`, so its number is compared, which means something only
  // within its own category.
  return error == std::errc::no_space_on_device ||
         (error.category() == std::generic_category() && error.value() == EDQUOT);
}

bool MeansNotWritable(const std::error_code& error) {
  return error == std::errc::read_only_file_system || error == std::errc::permission_denied ||
         error == std::errc::operation_not_permitted || error == std::errc::filename_too_long;
}

void OnDiskFull(std::function<void(const std::string& path)> tell) {
  const std::scoped_lock lock(noticeMutex);
  diskFullNotice = std::move(tell);
}

void OnFolderNotWritable(std::string folder,
                         std::function<void(const std::string& path, const std::error_code& error)> tell) {
  // The slash makes the prefix test stop at a whole name: "/data/" matches "/data/a" but not
  // "/database/a". The test adds a slash to the path as well, so the folder "/data" itself matches
  // too.
  if (!folder.ends_with('/')) folder += '/';
  const std::scoped_lock lock(noticeMutex);
  notWritableNotice = std::move(tell);
  notWritableFolder = std::move(folder);
}

void OnNotReadable(std::string folder, std::function<void(const std::string& path)> tell) {
  if (!folder.ends_with('/')) folder += '/';
  const std::scoped_lock lock(noticeMutex);
  notReadableNotice = std::move(tell);
  notReadableFolder = std::move(folder);
}

std::error_code NoteReadFailure(const std::string& path, std::error_code error) {
  // Other errors, such as a missing file, pass through and leave the listener in place for a later
  // refusal.
  if (error != std::errc::permission_denied && error != std::errc::operation_not_permitted) return error;
  std::function<void(const std::string&)> tell;
  {
    const std::scoped_lock lock(noticeMutex);
    // Test and removal happen under one lock, so of two threads that fail at once only one gets
    // the listener.
    if (notReadableNotice && (path + "/").starts_with(notReadableFolder))
      tell = std::exchange(notReadableNotice, nullptr);
  }
  if (tell) tell(path);
  return error;
}

void OnSetAside(std::function<void(const std::string& path, const std::string& aside)> tell) {
  const std::scoped_lock lock(noticeMutex);
  setAsideNotice = std::move(tell);
}

void NoteSetAside(const std::string& path, const std::string& aside) {
  std::function<void(const std::string&, const std::string&)> tell;
  {
    const std::scoped_lock lock(noticeMutex);
    // A copy, so the listener may itself call `OnSetAside` without a deadlock. It can run on
    // several threads at once, and one that was just replaced may still get a call that had
    // already copied it.
    tell = setAsideNotice;
  }
  if (tell) tell(path, aside);
}

std::error_code NoteWriteFailure(const std::string& path, std::error_code error) {
  std::function<void()> tell;
  {
    const std::scoped_lock lock(noticeMutex);
    // Success matches neither branch. A full disk is reported whatever the path, a folder that
    // cannot be written only for paths within `notWritableFolder`.
    if (MeansDiskFull(error) && diskFullNotice) {
      tell = [notice = std::exchange(diskFullNotice, nullptr), &path] { notice(path); };
    } else if (MeansNotWritable(error) && notWritableNotice && (path + "/").starts_with(notWritableFolder)) {
      // Capturing `path` and `error` by reference is sound only because `tell` runs before this
      // function returns.
      tell = [notice = std::exchange(notWritableNotice, nullptr), &path, &error] { notice(path, error); };
    }
  }
  // Outside the lock: whoever hears it may write again, and fail again.
  if (tell) tell();
  return error;
}

}  // namespace os
