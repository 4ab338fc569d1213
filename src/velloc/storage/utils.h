#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "velloc/status.h"

// Small helpers for files and names. Any thread; none throws, and only `CreateSubDirectories` and `LogSetAside` log.
// Those that change something answer success; `CreateSubDirectories` answers its error, since the cause decides what
// the user is told.
namespace vl::utils {

/// Also true for a folder.
bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);
/// 0 when the file cannot be examined.
std::uint64_t GetFileSize(const std::string& path);

/// The names of the files and folders in it; none, logged, when it cannot be listed, which is never an empty folder.
/// A missing folder is an empty one.
std::optional<std::vector<std::string>> FetchFilesInDirectory(const std::string& folder);

/// An existing folder is success. A folder inside the data folder is made of folders of its own, and whatever stood in
/// the way of one of them, such as a file or a symbolic link to elsewhere, is set aside (and added to `setAside` when
/// given, else logged): nothing in Velloc's folders ever acts outside the data folder.
std::error_code CreateSubDirectories(const std::string& path, std::vector<std::string>* setAside = nullptr);

/// What to report for a file or folder of the caches that could not be made: a failed disk write when `error` says
/// that the folder cannot be written at all (read-only, refused, full, or a path out of the system's reach), which no
/// later attempt mends until the user acts; else `otherwise`.
VLErrorCode ErrorCodeOfFailedChange(const std::error_code& error, VLErrorCode otherwise);

/// Tells the log of something that `CreateSubDirectories` set aside.
void LogSetAside(const std::string& aside);

/// Whether what acts in `folder` acts inside the data folder: no name of it below the data folder is a symbolic link
/// or anything but a folder.
bool IsInsideDataFolder(const std::string& folder);
/// Removes a folder with all it holds, and nothing that is no folder. Follows no symbolic link.
bool RemoveDirectory(const std::string& path);
bool RemoveFile(const std::string& path);
/// Never replaces an existing file.
bool RenameFile(const std::string& from, const std::string& to);

std::string ToUpperAscii(std::string_view text);
std::string ToLowerAscii(std::string_view text);

/// Ignores the case of ASCII letters.
bool EndsWith(std::string_view text, std::string_view suffix);

/// Two lower-case digits per byte.
std::string GenerateRandomHexString(std::uint32_t bytes);

/// Whole seconds since 1970.
std::int64_t SecondsSinceEpoch();

/// A font's key in every cache and the name of its file: "nb-a1-v1" gives ".a1". It is empty for an empty id and for
/// one that would name something outside the cache's folder, so no file name may be made from an id in any other way.
std::string GetFontKey(std::string_view fontId);

/// Whether a file of a fonts folder is a font, and not a lock file or something else.
bool IsValidCacheFileName(std::string_view name);

}  // namespace vl::utils
