#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <system_error>
#include <utility>

#include "os/handle.h"

namespace os {

/// Where a system call finds `path`. Beneath the data folder no link is followed on the way from the data folder to
/// the last name, nor at the last name, and no name leads out of the data folder, which itself is taken as it is, link
/// or not. A path that holds no link at all is resolved in one step; one that passes a link on the way to the data
/// folder is resolved from the data folder, opened as it is. Elsewhere the path is used as it is.
///
/// It resolves what is asked of it when it is asked, once. One thread at a time.
class Place {
 public:
  explicit Place(const std::string& path);
  Place(const Place&) = delete;
  Place& operator=(const Place&) = delete;

  bool IsBeneathDataFolder() const { return beneath_; }

  /// Opens what is at the path with `flags`, and `mode` when it is made; beneath the data folder with `O_NOFOLLOW` as
  /// well. The error is that of `Error()` when the folder of the last name cannot be reached.
  std::pair<Handle, std::error_code> Open(int flags, mode_t mode = 0) const;

  /// What is at the path. Beneath the data folder a link is seen as itself; elsewhere it is followed when `follow`.
  std::error_code Status(struct stat& status, bool follow) const;

  /// For the calls that take a folder and a name, as `unlinkat` and `renameat2`: the open folder of the last name and
  /// that name beneath the data folder; the working folder and the whole path elsewhere. Check `Error()` first.
  int Folder() const;
  const char* Name() const;

  /// For a call that takes a path alone: the last name seen through the open folder. Check `Error()` first.
  std::string Path() const;

  /// Why the folder of the last name cannot be reached: `std::errc::not_a_directory` for a file or a link in its
  /// chain, the system's error otherwise.
  std::error_code Error() const;

 private:
  void Resolve() const;

  std::string path_;
  bool beneath_ = false;
  std::string root_;   ///< The data folder.
  std::string chain_;  ///< From the data folder to the folder of the last name, "." for the data folder itself.
  std::string name_;
  bool inOneStep_ = false;  ///< When no name on the way leads up.

  mutable bool resolved_ = false;
  mutable Handle folder_;
  mutable std::error_code error_;
};

/// The kind of thing at `place` (`S_IFDIR`, `S_IFREG`, `S_IFLNK` and so on), without following a link; 0 when
/// nothing can be seen there.
unsigned TypeAt(const Place& place);

/// Whether `path` lies beneath the data folder, where `Place` follows no link. Looks at the names alone.
bool IsBeneathDataFolder(const std::string& path);

}  // namespace os
