/*
 * Opens, reads, writes, truncates and maps regular files, and holds the hooks that make such calls
 * fail on demand. A `File` asks the hook of its mode first, then resolves the path through `Place`
 * and checks the opened descriptor; a failure is kept as the open error. The write hook, the read
 * hook and the record of synced paths are state of the whole process, each behind a mutex of its
 * own. Installing a second hook of a kind replaces the first.
 */
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "os/controls.h"
#include "os/errors.h"
#include "os/file_system.h"
#include "os/place.h"

namespace os {
namespace {

std::mutex faultsMutex;
std::condition_variable faultsIdle;
WriteFaults::Decide decideFault;
WriteFaults::Reach faultsReach = WriteFaults::Reach::kWrites;
int decisionsUnderWay = 0;
thread_local int decisionsOnThisThread = 0;  ///< Of `decisionsUnderWay`: a hook may end its own faults.

std::mutex readFaultsMutex;
std::condition_variable readFaultsIdle;
ReadFaults::Decide decideReadFault;
int readDecisionsUnderWay = 0;

std::mutex syncedMutex;
std::optional<std::vector<std::string>> synced;  ///< While a `SyncRecord` lives.

// The hook is asked without the lock: it may call code that takes locks of its own, whose holders write too.
std::error_code AskHook(const std::string& path, WriteFaults::Reach reach) {
  WriteFaults::Decide decide;
  {
    const std::scoped_lock lock(faultsMutex);
    // Faults set to reach only writes stay silent when asked about another change. A question
    // about a write gets through under either reach.
    if (!decideFault || (reach == WriteFaults::Reach::kEveryChange && faultsReach != reach)) return {};
    decide = decideFault;
    // Counted under the same lock as the copy is made, so a destructor that clears the hook either
    // finds this call counted or has kept it from getting a hook.
    ++decisionsUnderWay;
  }
  ++decisionsOnThisThread;
  const std::error_code fault = decide(path);
  --decisionsOnThisThread;
  {
    const std::scoped_lock lock(faultsMutex);
    --decisionsUnderWay;
  }
  faultsIdle.notify_all();
  return fault;
}

class FileErrorCategory : public std::error_category {
 public:
  const char* name() const noexcept override { return "file"; }
  std::string message(int) const override { return "not a regular file"; }
};

// Neither writing mode truncates: old bytes stay until they are overwritten or `Truncate` is
// called. Both also allow reading, so `ReadAll` works on them.
int FlagsOf(File::Mode mode) {
  switch (mode) {
    case File::Mode::kRead: return O_RDONLY;
    case File::Mode::kWrite: return O_RDWR | O_CREAT;
    case File::Mode::kAppend: return O_RDWR | O_CREAT | O_APPEND;
  }
  return O_RDONLY;
}

/// Opening without waiting is what keeps a pipe from blocking: its other end may never come. Only a regular file is
/// let through, and it is then read and written as usual.
std::pair<Handle, std::error_code> OpenRegularFile(const std::string& path, File::Mode mode) {
  // Only reading is asked about here; for the writing modes the constructor of `File` has asked
  // `RefusedChange` already.
  if (mode == File::Mode::kRead) {
    if (const auto refused = RefusedRead(path)) return {Handle(), refused};
  }
  const Place place(path);
  auto [handle, error] = place.Open(FlagsOf(mode) | O_CLOEXEC | O_NONBLOCK, 0666);
  // Beneath the data folder no link is followed, so this error means that a link is in the way.
  // Elsewhere it passes through unchanged.
  if (error == std::errc::too_many_symbolic_link_levels && place.IsBeneathDataFolder())
    return {Handle(), FileError::kNotRegularFile};
  if (!handle) return {Handle(), error};
  struct stat status {};
  // The check is made on the descriptor rather than the path, so it holds for the very file that
  // is used later, even if the name is given to another one meanwhile.
  if (fstat(handle.Get(), &status) != 0) return {Handle(), LastError()};
  if (S_ISDIR(status.st_mode)) return {Handle(), std::make_error_code(std::errc::is_a_directory)};
  if (!S_ISREG(status.st_mode)) return {Handle(), FileError::kNotRegularFile};
  const int flags = fcntl(handle.Get(), F_GETFL);
  if (flags < 0 || fcntl(handle.Get(), F_SETFL, flags & ~O_NONBLOCK) != 0) return {Handle(), LastError()};
  return {std::move(handle), std::error_code()};
}

}  // namespace

std::error_code InjectedFault(const std::string& path) { return AskHook(path, WriteFaults::Reach::kWrites); }

std::error_code RefusedChange(const std::string& path) {
  const std::error_code refused = AskHook(path, WriteFaults::Reach::kEveryChange);
  return refused ? NoteWriteFailure(path, refused) : refused;
}

// Copies and counts as `AskHook` does, but keeps no count for each thread. A read hook must
// therefore not end its own `ReadFaults`, whose destructor would wait for the call it runs in.
std::error_code RefusedRead(const std::string& path) {
  ReadFaults::Decide decide;
  {
    const std::scoped_lock lock(readFaultsMutex);
    if (!decideReadFault) return {};
    decide = decideReadFault;
    ++readDecisionsUnderWay;
  }
  const std::error_code fault = decide(path);
  {
    const std::scoped_lock lock(readFaultsMutex);
    --readDecisionsUnderWay;
  }
  readFaultsIdle.notify_all();
  return fault;
}

ReadFaults::ReadFaults(Decide decide) {
  const std::scoped_lock lock(readFaultsMutex);
  decideReadFault = std::move(decide);
}

// What the hook captures may end with it, so it returns only once nobody is still asking.
ReadFaults::~ReadFaults() {
  std::unique_lock lock(readFaultsMutex);
  decideReadFault = nullptr;
  readFaultsIdle.wait(lock, [] { return readDecisionsUnderWay == 0; });
}

// The path is only what gets recorded, and only after a successful sync. It may differ from the
// name of the open file: `WriteFileAtomically` passes the final path while the file is still
// nameless or temporary.
std::error_code SyncToDisk(int descriptor, const std::string& path) {
  if (fsync(descriptor) != 0) return LastError();
  const std::scoped_lock lock(syncedMutex);
  if (synced) synced->push_back(path);
  return {};
}

std::error_code make_error_code(FileError error) {
  // Error codes compare their categories by address, so one instance has to serve every call.
  static const FileErrorCategory category;
  return {static_cast<int>(error), category};
}

WriteFaults::WriteFaults(Decide decide, Reach reach) {
  const std::scoped_lock lock(faultsMutex);
  decideFault = std::move(decide);
  faultsReach = reach;
}

// What the hook captures may end with it, so it returns only once no other thread is still asking. The calls of
// this thread are the hook's own, which ends its faults: they end after this.
WriteFaults::~WriteFaults() {
  std::unique_lock lock(faultsMutex);
  decideFault = nullptr;
  faultsReach = Reach::kWrites;
  // With one call on this thread and one on another, the count is 2 and the wait ends at 1.
  // Waiting for 0 would block a hook that ends its own faults.
  faultsIdle.wait(lock, [] { return decisionsUnderWay == decisionsOnThisThread; });
}

SyncRecord::SyncRecord() {
  const std::scoped_lock lock(syncedMutex);
  synced.emplace();
}

SyncRecord::~SyncRecord() {
  const std::scoped_lock lock(syncedMutex);
  synced.reset();
}

std::vector<std::string> SyncRecord::Synced() const {
  const std::scoped_lock lock(syncedMutex);
  return synced.value_or(std::vector<std::string>());
}

File::File(std::string path, Mode mode) : path_(std::move(path)) {
  if (mode != Mode::kRead) openError_ = RefusedChange(path_);
  // `RefusedChange` has noted its refusal already, so the noting below is only for a failed
  // opening.
  if (openError_) return;
  std::tie(handle_, openError_) = OpenRegularFile(path_, mode);
  if (!handle_)
    openError_ = mode == Mode::kRead ? NoteReadFailure(path_, openError_) : NoteWriteFailure(path_, openError_);
}

std::optional<std::uint64_t> File::Size() const {
  struct stat status {};
  if (fstat(handle_.Get(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  return status.st_size;
}

// The size is taken once, and bytes appended afterwards are left out. The limit is inclusive: 10
// bytes pass a limit of 10 and are too large for 9.
std::optional<std::string> File::ReadAll(std::uint64_t limit, std::error_code* error) const {
  const auto size = Size();
  if (!size) return std::nullopt;
  if (*size > limit) {
    if (error) *error = std::make_error_code(std::errc::file_too_large);
    return std::nullopt;
  }
  std::string bytes(*size, '\0');
  for (std::size_t done = 0; done < bytes.size();) {
    // Reading at an explicit offset leaves the file's position alone. If the first call gives 6 of
    // 10 bytes, the next asks for 4 at offset 6.
    const ssize_t count = TEMP_FAILURE_RETRY(pread(handle_.Get(), &bytes[done], bytes.size() - done, done));
    if (count <= 0) {
      // A file that shrank under the reader ends early.
      if (error) *error = count < 0 ? LastError() : std::make_error_code(std::errc::io_error);
      return std::nullopt;
    }
    done += count;
  }
  return bytes;
}

std::error_code File::Write(std::string_view bytes) {
  const std::error_code fault = InjectedFault(path_);
  // An injected fault leaves a torn write behind: of 10 bytes, 5 are written before the fault is
  // returned. A real failure during those 5 is returned instead.
  if (fault) bytes = bytes.substr(0, bytes.size() / 2);
  while (!bytes.empty()) {
    const ssize_t count = TEMP_FAILURE_RETRY(write(handle_.Get(), bytes.data(), bytes.size()));
    if (count < 0) return NoteWriteFailure(path_, LastError());
    bytes.remove_prefix(count);
  }
  return NoteWriteFailure(path_, fault);
}

std::error_code File::Truncate(std::uint64_t size) {
  // The position moves along with the end. Left beyond it, the next write would fill the gap with
  // zeros.
  if (ftruncate(handle_.Get(), size) != 0 || lseek(handle_.Get(), size, SEEK_SET) < 0) return LastError();
  return {};
}

MappedFile::MappedFile(const std::string& path) {
  const File file(path, File::Mode::kRead);
  error_ = file.OpenError();
  const std::uint64_t size = file.Size().value_or(0);
  // A mapping of length zero is refused by the system, so an empty file has no view and is no
  // error for it.
  if (size == 0) return;

  const void* view = mmap(nullptr, size, PROT_READ, MAP_SHARED, file.Descriptor(), 0);
  if (view == MAP_FAILED) {
    error_ = LastError();
    return;
  }
  // The mapping outlives the descriptor, which closes with `file`. `bytes_` is set only here, so
  // the destructor can take empty bytes to mean that there is nothing to unmap.
  bytes_ = {static_cast<const char*>(view), size};
}

MappedFile::~MappedFile() {
  if (!bytes_.empty()) munmap(const_cast<char*>(bytes_.data()), bytes_.size());
}

}  // namespace os
