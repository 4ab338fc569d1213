#pragma once

#include <string>
#include <system_error>

#include "os/handle.h"

namespace os {

/// Where a system call finds `path`. Beneath the data folder it is reached from the folder that holds its last name,
/// opened from the data folder without following a link or leaving it, so that only the last name is left for the
/// call, which then must not follow it either. Elsewhere the path is used as it is.
class Place {
 public:
  explicit Place(const std::string& path);
  Place(const Place&) = delete;
  Place& operator=(const Place&) = delete;

  /// What the call is given: the path, or the last name seen through the open folder.
  const char* c_str() const { return at_.c_str(); }
  const std::string& Path() const { return at_; }
  bool IsBeneathDataFolder() const { return beneath_; }

  /// Why the folder of the last name cannot be reached: `std::errc::not_a_directory` for a file or a link in its
  /// chain, the system's error otherwise.
  std::error_code Error() const { return error_; }

 private:
  Handle folder_;
  std::string at_;
  bool beneath_ = false;
  std::error_code error_;
};

/// The kind of thing at `place` (`S_IFDIR`, `S_IFREG`, `S_IFLNK` and so on), without following a link; 0 when
/// nothing can be seen there.
unsigned TypeAt(const Place& place);

}  // namespace os
