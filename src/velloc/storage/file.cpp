/*
 * Reads and changes files that several processes share, each guarded by a lock file whose name is
 * the path plus a suffix. Every operation first takes the shared or exclusive lock through a
 * scoped holder, gives up if it gets none, and releases it on leaving. Read and ReadLines both
 * build on ReadWhole.
 */
#include "storage/file.h"

#include <memory>
#include <tuple>

#include "os/file_system.h"
#include "runtime/log.h"
#include "storage/cache_layout.h"
#include "storage/utils.h"

namespace vl {
namespace {

constexpr std::string_view kLogComponent = "VLFile";
constexpr std::chrono::milliseconds kReadWait(3000);
constexpr std::chrono::milliseconds kReadLinesWait(1000);
constexpr std::string_view kLineEnd = "\r\n";

/// Holds a lock for a scope; null when it was not obtained.
template <void (FileLock::*kRelease)()>
auto Hold(FileLock& lock, bool obtained) {
  // A unique_ptr does not call its deleter for null, so a lock that was not obtained is not
  // released either.
  const auto release = [](FileLock* held) { (held->*kRelease)(); };
  return std::unique_ptr<FileLock, decltype(release)>(obtained ? &lock : nullptr, release);
}

auto HoldShared(FileLock& lock, std::chrono::milliseconds wait = kReadWait) {
  return Hold<&FileLock::UnlockSharable>(lock, lock.TimedLockSharable(wait));
}

auto HoldExclusive(FileLock& lock) { return Hold<&FileLock::Unlock>(lock, lock.TryLock()); }

}  // namespace

File::File(std::string path) : mPath(std::move(path)), mLock(mPath + std::string(kLockSuffix)) {}

std::optional<std::string> File::ReadWhole(std::chrono::milliseconds wait, std::uint64_t limit) {
  const auto lock = HoldShared(mLock, wait);
  if (!lock) {
    VL_LOG(VL_INFO, "File::Read lock is not acquird.");
    return std::nullopt;
  }
  VL_LOG(VL_INFO, "File::Read lock is acquired.");
  const os::File file(mPath, os::File::Mode::kRead);
  if (!file.IsOpen()) {
    if (file.OpenError() != std::errc::no_such_file_or_directory)
      VL_LOG(VL_WARN, "File::Read cannot open ", mPath, ": ", file.OpenError().message());
    return std::nullopt;
  }

  // Taken before the read, so that a result of another length, or an unknown size, is refused
  // instead of passing for the whole file.
  const auto size = file.Size();
  std::error_code error;
  auto bytes = file.ReadAll(limit, &error);
  if (bytes && bytes->size() == size) return bytes;
  VL_LOG(VL_ERROR, "File::Read stream invalid! ", mPath, ": ", error.message());
  return std::nullopt;
}

// An empty file and a failed read look the same to the caller; ReadLines keeps them apart.
std::string File::Read(std::uint64_t limit) { return ReadWhole(kReadWait, limit).value_or(""); }

std::optional<std::vector<std::string>> File::ReadLines(std::uint64_t limit) {
  const auto text = ReadWhole(kReadLinesWait, limit);
  if (!text) return std::nullopt;
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < text->size();) {
    // Without a further line feed, find gives the largest value and min turns it into the end of
    // the text. So "a\r\nb" gives "a" and "b", and "a\n" gives just "a", with no empty line after
    // it.
    const std::size_t end = std::min(text->find('\n', start), text->size());
    std::string& line = lines.emplace_back(*text, start, end - start);
    if (line.ends_with('\r')) line.pop_back();
    start = end + 1;
  }
  return lines;
}

std::uint64_t File::GetFileSize() {
  const auto lock = HoldShared(mLock);
  return lock ? utils::GetFileSize(mPath) : 0;
}

bool File::Write(std::string_view bytes, os::Durability durability) {
  const auto lock = HoldExclusive(mLock);
  if (!lock) return false;
  if (utils::DirectoryExists(mPath)) {
    std::string aside;
    if (const auto error = os::SetAsideObstacle(mPath, &aside)) {
      VL_LOG(VL_ERROR, "File::Write cannot set aside the folder ", mPath, ": ", error.message());
      return false;
    }
    VL_LOG(VL_WARN, "File::Write found a folder in the place of ", mPath, "; it is kept as ", aside);
  }
  // The result is an error, so its negation means success.
  return !os::WriteFileAtomically(mPath, bytes, durability);
}

bool File::MoveTo(const std::string& newPath) {
  const auto lock = HoldExclusive(mLock);
  // The lock held is that of the old name; the new name is not locked.
  return lock && utils::RenameFile(mPath, newPath);
}

bool File::AppendLine(std::string_view line) {
  const auto lock = HoldExclusive(mLock);
  if (!lock) return false;
  os::File file(mPath, os::File::Mode::kAppend);
  // Needed twice: it decides whether a line end goes first, and it is the length to return to if
  // the write fails.
  const auto size = file.Size();
  if (!size) return false;
  // The line end goes in front, in the same write as the line, so the file does not end with one.
  // Appending "a" and then "b" to an empty file gives "a\r\nb"; if the second write fails, the
  // file is cut back to 1 byte.
  if (!file.Write(std::string(*size == 0 ? "" : kLineEnd).append(line))) return true;
  std::ignore = file.Truncate(*size);  // the append has failed either way
  return false;
}

}  // namespace vl
