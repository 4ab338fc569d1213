#include "os/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

#include "os/errors.h"
#include "os/file_system.h"
#include "os/place.h"

namespace os {
namespace {

// Holders keep such a lock for a moment only, so short naps serve better than a wait nobody can cut short.
constexpr std::chrono::milliseconds kNap(2);

/// How long a process waits for another that sets aside what was in the way of a lock file: a rename takes less.
constexpr std::chrono::seconds kSetAsideWait(5);

bool SetLock(const Handle& file, short type) {
  struct flock wholeFile {};
  wholeFile.l_type = type;
  wholeFile.l_whence = SEEK_SET;
  return fcntl(file.Get(), F_OFD_SETLK, &wholeFile) == 0;
}

bool IsNamed(const Handle& file, const Place& place) {
  struct stat opened {};
  struct stat named {};
  return fstat(file.Get(), &opened) == 0 && !place.Status(named, /*follow=*/false) && opened.st_dev == named.st_dev &&
         opened.st_ino == named.st_ino;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

/// Only the exclusive holder may unlink: anyone else would pull the file from under a holder.
bool RemoveUnderLock(const Handle& file, const std::string& path) {
  if (!file || !SetLock(file, F_WRLCK)) return false;
  // The folder is reached once, for the look and the removal.
  const Place place(path);
  return !place.Error() && IsNamed(file, place) && unlinkat(place.Folder(), place.Name(), 0) == 0;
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
  return RemoveUnderLock(Place(path).Open(O_RDWR | O_CLOEXEC | O_NOFOLLOW).first, path);
}

std::error_code FileLock::SetAsideObstacle(const std::string& path, std::string* newPath) {
  const std::string folder = FolderOf(path);
  // A lock of its own kind on the folder, which excludes within one process too, as the lock files do.
  const Handle guard(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!guard) return LastError();
  for (std::chrono::milliseconds waited{}; flock(guard.Get(), LOCK_EX | LOCK_NB) != 0; waited += kNap) {
    if (errno != EWOULDBLOCK) return LastError();
    if (waited >= kSetAsideWait) return std::make_error_code(std::errc::device_or_resource_busy);
    std::this_thread::sleep_for(kNap);
  }
  // Whoever held the folder's lock before may have set it aside already and made the lock file anew.
  FileLock probe(path);
  if (probe.IsOpen() || !IsObstacle(path)) return probe.Error();
  return SetAside(path, newPath);
}

// A lock file that failed to open for another reason, a fault of the disk or a shortage of the system's, may be
// another's live lock, and moving it would let the next comer share the lock with its holder.
bool FileLock::IsObstacle(const std::string& path) {
  struct stat named {};
  if (lstat(path.c_str(), &named) != 0) return false;
  const bool noLockFile = !S_ISREG(named.st_mode) || faccessat(AT_FDCWD, path.c_str(), R_OK | W_OK, AT_EACCESS) != 0;
  return noLockFile && faccessat(AT_FDCWD, FolderOf(path).c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

void FileLock::Open() {
  error_ = RefusedChange(path_);
  if (error_) {
    handle_ = Handle();
    return;
  }
  auto [opened, error] = Place(path_).Open(O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666);
  // A file without the rights in a folder that can be written is in the way of the lock, and the folder's own
  // notice, which would have the user make a folder writable that is, is not for it.
  error_ = !error || IsObstacle(path_) ? error : NoteWriteFailure(path_, error);
  handle_ = std::move(opened);
}

bool FileLock::Acquire(short type) {
  while (handle_) {
    if (!SetLock(handle_, type)) {
      error_ = errno == EAGAIN || errno == EACCES ? std::error_code() : LastError();
      return false;
    }
    if (IsNamed(handle_, Place(path_))) return true;

    // The previous holder removed the file, so this lock excludes nobody who comes later.
    Open();
  }
  return false;
}

}  // namespace os
