#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>

#include "os/controls.h"
#include "os/errors.h"
#include "os/file_system.h"

namespace os {
namespace {

std::mutex faultsMutex;
WriteFaults::Decide decideFault;

std::error_code InjectedFault(const std::string& path) {
  const std::scoped_lock lock(faultsMutex);
  return decideFault ? decideFault(path) : std::error_code();
}

int FlagsOf(File::Mode mode) {
  switch (mode) {
    case File::Mode::kRead: return O_RDONLY;
    case File::Mode::kWrite: return O_RDWR | O_CREAT;
    case File::Mode::kAppend: return O_RDWR | O_CREAT | O_APPEND;
  }
  return O_RDONLY;
}

}  // namespace

WriteFaults::WriteFaults(Decide decide) {
  const std::scoped_lock lock(faultsMutex);
  decideFault = std::move(decide);
}

WriteFaults::~WriteFaults() {
  const std::scoped_lock lock(faultsMutex);
  decideFault = nullptr;
}

File::File(std::string path, Mode mode)
    : path_(std::move(path)), handle_(open(path_.c_str(), FlagsOf(mode) | O_CLOEXEC, 0666)) {
  if (!handle_) openError_ = mode == Mode::kRead ? LastError() : NoteWriteFailure(path_, LastError());
}

std::optional<std::uint64_t> File::Size() const {
  struct stat status {};
  if (fstat(handle_.Get(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  return status.st_size;
}

std::optional<std::string> File::ReadAll() const {
  const auto size = Size();
  if (!size) return std::nullopt;
  std::string bytes(*size, '\0');
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t count = TEMP_FAILURE_RETRY(pread(handle_.Get(), &bytes[done], bytes.size() - done, done));
    if (count <= 0) return std::nullopt;
    done += count;
  }
  return bytes;
}

std::error_code File::Write(std::string_view bytes) {
  const std::error_code fault = InjectedFault(path_);
  if (fault) bytes = bytes.substr(0, bytes.size() / 2);
  while (!bytes.empty()) {
    const ssize_t count = TEMP_FAILURE_RETRY(write(handle_.Get(), bytes.data(), bytes.size()));
    if (count < 0) return NoteWriteFailure(path_, LastError());
    bytes.remove_prefix(count);
  }
  return NoteWriteFailure(path_, fault);
}

std::error_code File::Truncate(std::uint64_t size) {
  if (ftruncate(handle_.Get(), size) != 0 || lseek(handle_.Get(), size, SEEK_SET) < 0) return LastError();
  return {};
}

MappedFile::MappedFile(const std::string& path) {
  const File file(path, File::Mode::kRead);
  error_ = file.OpenError();
  const std::uint64_t size = file.Size().value_or(0);
  if (size == 0) return;

  const void* view = mmap(nullptr, size, PROT_READ, MAP_SHARED, file.Descriptor(), 0);
  if (view == MAP_FAILED) {
    error_ = LastError();
    return;
  }
  bytes_ = {static_cast<const char*>(view), size};
}

MappedFile::~MappedFile() {
  if (!bytes_.empty()) munmap(const_cast<char*>(bytes_.data()), bytes_.size());
}

}  // namespace os
