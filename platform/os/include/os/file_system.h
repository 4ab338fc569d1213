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
///
/// Beneath the data folder (`RoamingFolder`, taken as it is) every function here reaches a name from the data folder
/// and follows no symbolic link on the way or at the name, nor leaves the folder by "..": a link, a file or a pipe
/// where a folder lies on the way fails the call with `std::errc::not_a_directory`, a link where a file is opened is
/// no regular file, and a link is seen as itself. Where a change needs a folder or a file in the place of what stands
/// there (a link, a file where a folder belongs, a folder where a file belongs), it sets that aside with `SetAside`
/// and tells whoever listens (`OnSetAside`). Elsewhere paths are taken as they are.
namespace os {

struct FileInfo {
  bool isDirectory = false;
  bool isRegularFile = false;  ///< Neither a folder nor a pipe, device or socket.
  std::uint64_t size = 0;
  WallTimePoint modified;
  WallTimePoint accessed;
};

/// Follows symbolic links but beneath the data folder. None when nothing is there.
std::optional<FileInfo> Inspect(const std::string& path);
bool Exists(const std::string& path);

/// Whether anything has this name. Unlike `Exists`, it follows no symbolic link, so one that leads nowhere counts.
bool NameExists(const std::string& path);
bool IsDirectory(const std::string& path);

/// The names in a folder, without "." and "..", in no order. None when it cannot be listed, which is never an empty
/// folder: then `error`, when given, says why, `std::errc::no_such_file_or_directory` when nothing is there.
std::optional<std::vector<std::string>> ListDirectory(const std::string& path, std::error_code* error = nullptr);

/// Creates the missing folders of the chain; an existing folder is success. Beneath the data folder it is
/// `CreateDirectoriesWithin` the data folder.
std::error_code CreateDirectories(const std::string& path);

/// Whether every name of `folder` below `root` is a folder itself, and none a symbolic link: what acts in `folder`
/// then acts inside `root`. `root` is taken as it is. False when `folder` does not lie below `root`.
bool IsFolderWithin(const std::string& root, const std::string& folder);

/// Makes `folder` a folder within `root` in the sense of `IsFolderWithin`, creating what is missing. Whatever stands
/// in the way of one of its names (a file, a symbolic link, a pipe) is set aside with `SetAside`, never followed or
/// removed, and a folder made in its place; the paths set aside are added to `setAside`. Fails with
/// `std::errc::invalid_argument` when `folder` does not lie below `root`.
std::error_code CreateDirectoriesWithin(const std::string& root, const std::string& folder,
                                        std::vector<std::string>* setAside = nullptr);

/// Renames whatever is at `path`, without following a link, to the first free name of "<path>.damaged",
/// "<path>.damaged-2" and on, so that it is kept for whoever wants to look and no longer in the way. `newPath`, when
/// given, receives that name.
std::error_code SetAside(const std::string& path, std::string* newPath = nullptr);

/// `SetAside` for what stands where a folder or a file of the data folder's own belongs, a link, a file, a pipe or
/// a folder of the wrong kind, and then tells whoever listens (`OnSetAside`).
std::error_code SetAsideObstacle(const std::string& path, std::string* newPath = nullptr);

std::error_code RemoveFile(const std::string& path);

/// Removes a folder with all it holds. Follows no symbolic link and refuses the empty path.
std::error_code RemoveTree(const std::string& path);

/// Fails when `to` exists.
std::error_code Rename(const std::string& from, const std::string& to);

/// Puts `from` in the place of `to` in one step: a reader sees the old file or the new one.
std::error_code Replace(const std::string& from, const std::string& to);

std::error_code SetModifiedTime(const std::string& path, WallTimePoint time);

/// The whole of a regular file of at most `limit` bytes. None when it is missing, cannot be read, is no regular file
/// (refused as `File` refuses it, without waiting) or is longer than `limit`, which is not read at all. Then `error`,
/// when given, says why: `std::errc::file_too_large`, an error of opening a `File`, or the system's error.
std::optional<std::string> ReadFile(const std::string& path, std::uint64_t limit, std::error_code* error = nullptr);

/// Whether a change failed because the disk, or the user's share of it, is full.
bool MeansDiskFull(const std::error_code& error);

/// Whether a change failed because its folder cannot be written at all: a read-only file system, a missing
/// permission, or a path longer than the system takes.
bool MeansNotWritable(const std::error_code& error);

enum class Durability {
  kSurvivesKill,  ///< Whole or absent when the process dies.
  /// Also waits for the disk to hold the file and the folder that holds its name. The file's failure fails the write;
  /// the folder's comes after the file has its name, so it is only noted as a failed write is, and not answered.
  kSurvivesPowerLoss,
};

/// Writes the whole file, then gives it its name, replacing what was there. No reader ever sees part of it, and
/// whoever has the old file open or mapped keeps the old bytes. Where the file needs a name before it is complete,
/// that name is `path`, a random part and ".tmp".
std::error_code WriteFileAtomically(const std::string& path, std::string_view bytes,
                                    Durability durability = Durability::kSurvivesKill);

/// What opening a `File` answers for something that is no regular file. Compares equal to its `std::error_code`.
enum class FileError { kNotRegularFile = 1 };
std::error_code make_error_code(FileError error);

/// An open regular file. Opening never truncates. It refuses a folder with `std::errc::is_a_directory`, and a pipe,
/// device or socket with `FileError::kNotRegularFile`, without waiting for anyone at the other end: a pipe would keep
/// the opener for good. A link is followed to what it names, but beneath the data folder, where it is no regular file.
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

  /// Everything from the file's start. None on a read error, or when the file is longer than `limit` bytes: then
  /// nothing is read, and `error`, when given, is `std::errc::file_too_large`.
  std::optional<std::string> ReadAll(std::uint64_t limit, std::error_code* error = nullptr) const;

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

template <>
struct std::is_error_code_enum<os::FileError> : std::true_type {};
