#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "os/clock.h"
#include "os/handle.h"

/// Files and folders. Paths are UTF-8 with "/" between names. Any thread; nothing here throws.
/// A change answers its error, which is false on success: `if (const auto error = os::Rename(a, b)) ...`.
namespace os {

struct FileInfo {
  bool isDirectory = false;
  std::uint64_t size = 0;
  WallTimePoint modified;
  WallTimePoint accessed;
};

/// Follows symbolic links. None when nothing is there.
std::optional<FileInfo> Inspect(const std::string& path);
bool Exists(const std::string& path);

/// Whether anything has this name. Unlike `Exists`, it follows no symbolic link, so one that leads nowhere counts.
bool NameExists(const std::string& path);
bool IsDirectory(const std::string& path);

/// The names in a folder, without "." and "..", in no order. None when it cannot be listed.
std::optional<std::vector<std::string>> ListDirectory(const std::string& path);

/// Creates the missing folders of the chain; an existing folder is success.
std::error_code CreateDirectories(const std::string& path);

std::error_code RemoveFile(const std::string& path);

/// Removes a folder with all it holds. Follows no symbolic link and refuses the empty path.
std::error_code RemoveTree(const std::string& path);

/// Fails when `to` exists.
std::error_code Rename(const std::string& from, const std::string& to);

/// Puts `from` in the place of `to` in one step: a reader sees the old file or the new one.
std::error_code Replace(const std::string& from, const std::string& to);

std::error_code SetModifiedTime(const std::string& path, WallTimePoint time);

std::optional<std::string> ReadFile(const std::string& path);

enum class Durability {
  kSurvivesKill,       ///< Whole or absent when the process dies.
  kSurvivesPowerLoss,  ///< Also waits for the disk.
};

/// Writes the whole file, then gives it its name, replacing what was there. No reader ever sees part of it, and
/// whoever has the old file open or mapped keeps the old bytes. Where the file needs a name before it is complete,
/// that name is `path`, a random part and ".tmp".
std::error_code WriteFileAtomically(const std::string& path, std::string_view bytes,
                                    Durability durability = Durability::kSurvivesKill);

/// An open file. Opening never truncates.
class File {
 public:
  enum class Mode {
    kRead,
    kWrite,   ///< Creates a missing file; writes from its start.
    kAppend,  ///< Creates a missing file; every write goes to its end.
  };

  File() = default;
  File(std::string path, Mode mode);
  /// Takes over a descriptor.
  File(std::string path, Handle handle) : path_(std::move(path)), handle_(std::move(handle)) {}

  bool IsOpen() const { return static_cast<bool>(handle_); }
  std::error_code OpenError() const { return openError_; }
  int Descriptor() const { return handle_.Get(); }

  std::optional<std::uint64_t> Size() const;

  /// Everything from the file's start. None on a read error.
  std::optional<std::string> ReadAll() const;

  std::error_code Write(std::string_view bytes);

  /// Cuts the file to `size` and continues writing there.
  std::error_code Truncate(std::uint64_t size = 0);

 private:
  std::string path_;
  Handle handle_;
  std::error_code openError_;
};

/// A whole file in memory, read-only. The file must not be truncated meanwhile; replacing or removing it is safe.
class MappedFile {
 public:
  explicit MappedFile(const std::string& path);
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  /// Empty when the file is empty or could not be mapped.
  std::string_view Bytes() const { return bytes_; }
  std::error_code Error() const { return error_; }

 private:
  std::string_view bytes_;
  std::error_code error_;
};

}  // namespace os
