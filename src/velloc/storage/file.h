#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "os/file_system.h"
#include "storage/file_lock.h"

namespace vl {

/// A file that other processes use too. Readers wait a bounded time for a shared lock; writers never wait, and skip
/// their write when the exclusive lock is busy. The file is opened only under the lock. One thread at a time.
class File {
 public:
  explicit File(std::string path);

  /// The whole file. Empty when it is missing, stays locked, is no regular file, is longer than `limit` bytes (then
  /// it is damaged, and not read) or cannot be read to its end.
  std::string Read(std::uint64_t limit);

  /// Without their line ends. None when the file could not be read, as for `Read`. Waits a shorter time for the lock
  /// than `Read`.
  std::optional<std::vector<std::string>> ReadLines(std::uint64_t limit);

  /// 0 when it is missing or stays locked.
  std::uint64_t GetFileSize();

  /// Replaces the content in one step. When it answers false, or the process dies in it, the file is as it was. A
  /// folder in the file's place is set aside first, since nothing else could ever take its place.
  bool Write(std::string_view bytes, os::Durability durability = os::Durability::kSurvivesKill);

  /// Gives the file another name under the exclusive lock, so that no writer, of this process or another, is midway
  /// in it. False when the lock is busy or the file is not moved. Never replaces an existing file.
  bool MoveTo(const std::string& newPath);

  /// Adds a line, after a line end unless the file is empty. When it answers false, the file is as it was.
  bool AppendLine(std::string_view line);

 private:
  std::optional<std::string> ReadWhole(std::chrono::milliseconds wait, std::uint64_t limit);

  const std::string mPath;
  FileLock mLock;
};

}  // namespace vl
