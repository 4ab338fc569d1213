#include "os/file_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

#include "os/errors.h"
#include "os/place.h"

namespace os {
namespace {

bool SetLock(const Handle& file, short type) {
  struct flock wholeFile {};
  wholeFile.l_type = type;
  wholeFile.l_whence = SEEK_SET;
  return fcntl(file.Get(), F_OFD_SETLK, &wholeFile) == 0;
}

bool IsNamed(const Handle& file, const std::string& path) {
  const Place place(path);
  struct stat opened {};
  struct stat named {};
  return !place.Error() && fstat(file.Get(), &opened) == 0 && lstat(place.c_str(), &named) == 0 &&
         opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

/// Only the exclusive holder may unlink: anyone else would pull the file from under a holder.
bool RemoveUnderLock(const Handle& file, const std::string& path) {
  if (!file || !SetLock(file, F_WRLCK) || !IsNamed(file, path)) return false;
  const Place place(path);
  return !place.Error() && unlink(place.c_str()) == 0;
}

}  // namespace

FileLock::FileLock(std::string path) : path_(std::move(path)) { Open(); }

FileLock::~FileLock() {
  // Letting go first keeps two leaving readers from each being refused because of the other.
  Unlock();
  RemoveUnderLock(handle_, path_);
}

bool FileLock::TryLock() { return Acquire(F_WRLCK); }

bool FileLock::TryLockShared() { return Acquire(F_RDLCK); }

bool FileLock::Lock(std::chrono::milliseconds limit) {
  // Holders keep such a lock for a moment only, so short naps serve better than a wait nobody can cut short.
  constexpr std::chrono::milliseconds kNap(2);
  for (std::chrono::milliseconds waited{}; !TryLock(); waited += kNap) {
    if (error_ || !handle_ || waited >= limit) return false;
    std::this_thread::sleep_for(kNap);
  }
  return true;
}

void FileLock::Unlock() {
  if (handle_) SetLock(handle_, F_UNLCK);
}

bool FileLock::RemoveIfUnused(const std::string& path) {
  const Place place(path);
  return RemoveUnderLock(Handle(place.Error() ? -1 : open(place.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW)), path);
}

void FileLock::Open() {
  error_ = RefusedChange(path_);
  if (error_) {
    handle_ = Handle();
    return;
  }
  const Place place(path_);
  Handle opened(place.Error() ? -1 : open(place.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666));
  error_ = place.Error() ? NoteWriteFailure(path_, place.Error())
           : opened      ? std::error_code()
                         : NoteWriteFailure(path_, LastError());
  handle_ = std::move(opened);
}

bool FileLock::Acquire(short type) {
  while (handle_) {
    if (!SetLock(handle_, type)) {
      error_ = errno == EAGAIN || errno == EACCES ? std::error_code() : LastError();
      return false;
    }
    if (IsNamed(handle_, path_)) return true;

    // The previous holder removed the file, so this lock excludes nobody who comes later.
    Open();
  }
  return false;
}

}  // namespace os
