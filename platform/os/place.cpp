#include "os/place.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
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

std::atomic<int> stepByStepResolutions = 0;

/// A link, or a file where a folder is expected: either way no folder of ours.
std::error_code ChainError() {
  return errno == ELOOP || errno == ENOTDIR ? std::make_error_code(std::errc::not_a_directory) : LastError();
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
  if (stepByStepResolutions > 0) return OpenStepByStep(root, chain);
  open_how how{};
  how.flags = kFolderFlags;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
  const long opened = syscall(SYS_openat2, root.Get(), chain.c_str(), &how, sizeof how);
  if (opened >= 0) return Handle(static_cast<int>(opened));
  if (errno == ENOSYS || errno == EPERM) return OpenStepByStep(root, chain);
  return Handle();
}

}  // namespace

StepByStepResolution::StepByStepResolution() { ++stepByStepResolutions; }

StepByStepResolution::~StepByStepResolution() { --stepByStepResolutions; }

Place::Place(const std::string& path) : at_(path) {
  const std::string root = RoamingFolder();
  if (root.empty() || !path.starts_with(root + "/")) return;
  std::string below = path.substr(root.size() + 1);
  below.erase(0, below.find_first_not_of('/'));
  while (below.ends_with('/')) below.pop_back();
  if (below.empty()) return;
  beneath_ = true;

  const std::size_t slash = below.rfind('/');
  const std::string chain = slash == std::string::npos ? "." : below.substr(0, slash);
  const std::string name = slash == std::string::npos ? below : below.substr(slash + 1);
  if (name == "." || name == "..") {
    error_ = std::make_error_code(std::errc::invalid_argument);
    return;
  }
  // The data folder itself is taken as it is, link or not.
  const Handle top(open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  folder_ = top ? OpenBeneath(top, chain) : Handle();
  if (!folder_) {
    error_ = ChainError();
    at_.clear();
    return;
  }
  at_ = "/proc/self/fd/" + std::to_string(folder_.Get()) + "/" + name;
}

unsigned TypeAt(const Place& place) {
  struct stat status {};
  if (place.Error() || lstat(place.c_str(), &status) != 0) return 0;
  return status.st_mode & S_IFMT;
}

}  // namespace os
