#include "os/place.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "os/controls.h"
#include "os/errors.h"
#include "os/process.h"

namespace os {
namespace {

constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
constexpr std::uint64_t kNoLink = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;

std::atomic<int> stepByStepResolutions = 0;
std::atomic<bool> kernelLacksOpenat2 = false;
thread_local int refusedOpenat2 = 0;  ///< The error that `RefusedOpenat2` makes `openat2` fail with; 0 for none.

/// A link, or a file where a folder is expected: either way no folder of ours.
std::error_code ChainError() {
  return errno == ELOOP || errno == ENOTDIR ? std::make_error_code(std::errc::not_a_directory) : LastError();
}

int OpenAt2(int folder, const std::string& path, int flags, mode_t mode, std::uint64_t resolve) {
  open_how how{};
  how.flags = static_cast<std::uint64_t>(flags);
  how.mode = (flags & O_CREAT) == O_CREAT || (flags & O_TMPFILE) == O_TMPFILE ? mode : 0;
  how.resolve = resolve;
  long opened = -1;
  if (refusedOpenat2 != 0) {
    errno = refusedOpenat2;
  } else {
    opened = syscall(SYS_openat2, folder, path.c_str(), &how, sizeof how);
  }
  if (opened < 0 && errno == ENOSYS) kernelLacksOpenat2 = true;
  return static_cast<int>(opened);
}

bool MayResolveAtOnce() { return stepByStepResolutions == 0 && !kernelLacksOpenat2; }

/// Whether a whole path that failed with this may yet be reached from the data folder: a link or a file on the way,
/// which may lie on the way to the data folder, a path that is only too long as a whole, or a kernel that does not
/// resolve so.
bool AskTheDataFolder(int error) {
  return error == ELOOP || error == ENOTDIR || error == ENAMETOOLONG || error == ENOSYS || error == EPERM ||
         error == EINVAL || error == E2BIG;
}

/// One name at a time, for a kernel without `openat2`.
Handle OpenStepByStep(const Handle& root, const std::string& chain) {
  Handle folder(fcntl(root.Get(), F_DUPFD_CLOEXEC, 0));
  for (std::size_t start = 0; folder && start < chain.size();) {
    const std::size_t end = std::min(chain.find('/', start), chain.size());
    const std::string name = chain.substr(start, end - start);
    start = end + 1;
    if (name.empty() || name == ".") continue;
    if (name == "..") {
      errno = EXDEV;
      return Handle();
    }
    folder = Handle(openat(folder.Get(), name.c_str(), kFolderFlags));
  }
  return folder;
}

Handle OpenBeneath(const Handle& root, const std::string& chain) {
  if (!MayResolveAtOnce()) return OpenStepByStep(root, chain);
  const int opened = OpenAt2(root.Get(), chain, kFolderFlags, 0, RESOLVE_BENEATH | kNoLink);
  if (opened >= 0) return Handle(opened);
  if (errno == ENOSYS || errno == EPERM) return OpenStepByStep(root, chain);
  return Handle();
}

bool LeadsUp(const std::string& chain) {
  for (std::size_t start = 0; start <= chain.size();) {
    const std::size_t end = std::min(chain.find('/', start), chain.size());
    if (chain.compare(start, end - start, "..") == 0) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

StepByStepResolution::StepByStepResolution() { ++stepByStepResolutions; }

StepByStepResolution::~StepByStepResolution() { --stepByStepResolutions; }

RefusedOpenat2::RefusedOpenat2(int error) : previous_(refusedOpenat2) { refusedOpenat2 = error; }

RefusedOpenat2::~RefusedOpenat2() { refusedOpenat2 = previous_; }

Place::Place(const std::string& path) : path_(path) {
  root_ = RoamingFolder();
  if (root_.empty() || !path.starts_with(root_ + "/")) return;
  std::string below = path.substr(root_.size() + 1);
  below.erase(0, below.find_first_not_of('/'));
  while (below.ends_with('/')) below.pop_back();
  if (below.empty()) return;
  beneath_ = true;

  const std::size_t slash = below.rfind('/');
  chain_ = slash == std::string::npos ? "." : below.substr(0, slash);
  name_ = slash == std::string::npos ? below : below.substr(slash + 1);
  if (name_ == "." || name_ == "..") {
    error_ = std::make_error_code(std::errc::invalid_argument);
    resolved_ = true;
    return;
  }
  inOneStep_ = !LeadsUp(chain_);
}

void Place::Resolve() const {
  if (std::exchange(resolved_, true) || !beneath_) return;
  // Where no name on the way is a link, not even on the way to the data folder, the folder is the data folder's own.
  if (inOneStep_ && MayResolveAtOnce()) {
    const int opened = OpenAt2(AT_FDCWD, chain_ == "." ? root_ : root_ + "/" + chain_, kFolderFlags, 0, kNoLink);
    if (opened >= 0) {
      folder_ = Handle(opened);
      return;
    }
    if (!AskTheDataFolder(errno)) {
      error_ = LastError();
      return;
    }
  }
  // The data folder itself is taken as it is, link or not.
  const Handle top(open(root_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  folder_ = top ? OpenBeneath(top, chain_) : Handle();
  if (!folder_) error_ = ChainError();
}

std::pair<Handle, std::error_code> Place::Open(int flags, mode_t mode) const {
  if (!beneath_) {
    Handle opened(open(path_.c_str(), flags, mode));
    const std::error_code error = opened ? std::error_code() : LastError();
    return {std::move(opened), error};
  }
  flags |= O_NOFOLLOW;
  if (!resolved_ && inOneStep_ && MayResolveAtOnce()) {
    const int opened =
        OpenAt2(AT_FDCWD, root_ + "/" + (chain_ == "." ? "" : chain_ + "/") + name_, flags, mode, kNoLink);
    if (opened >= 0) return {Handle(opened), std::error_code()};
    if (!AskTheDataFolder(errno)) return {Handle(), LastError()};
  }
  if (const std::error_code error = Error()) return {Handle(), error};
  Handle opened(openat(folder_.Get(), name_.c_str(), flags, mode));
  const std::error_code error = opened ? std::error_code() : LastError();
  return {std::move(opened), error};
}

std::error_code Place::Status(struct stat& status, bool follow) const {
  if (!beneath_) return ErrorOf(fstatat(AT_FDCWD, path_.c_str(), &status, follow ? 0 : AT_SYMLINK_NOFOLLOW));
  if (resolved_) {
    if (error_) return error_;
    return ErrorOf(fstatat(folder_.Get(), name_.c_str(), &status, AT_SYMLINK_NOFOLLOW));
  }
  // A link at the name is opened as itself.
  const auto [opened, error] = Open(O_PATH | O_CLOEXEC);
  return opened ? ErrorOf(fstat(opened.Get(), &status)) : error;
}

int Place::Folder() const {
  if (!beneath_) return AT_FDCWD;
  Resolve();
  return folder_.Get();
}

const char* Place::Name() const { return beneath_ ? name_.c_str() : path_.c_str(); }

std::string Place::Path() const {
  if (!beneath_) return path_;
  Resolve();
  return "/proc/self/fd/" + std::to_string(folder_.Get()) + "/" + name_;
}

std::error_code Place::Error() const {
  Resolve();
  return error_;
}

unsigned TypeAt(const Place& place) {
  struct stat status {};
  if (place.Status(status, /*follow=*/false)) return 0;
  return status.st_mode & S_IFMT;
}

bool IsBeneathDataFolder(const std::string& path) {
  const std::string root = RoamingFolder();
  return !root.empty() && path.starts_with(root + "/") && path.find_first_not_of('/', root.size()) != std::string::npos;
}

}  // namespace os
