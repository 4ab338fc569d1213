#pragma once

#include <cerrno>
#include <string>
#include <system_error>

namespace os {

inline std::error_code LastError() { return {errno, std::generic_category()}; }

/// The error of a system call that answers 0 on success.
inline std::error_code ErrorOf(int result) { return result == 0 ? std::error_code() : LastError(); }

/// Passes a failed write's error through, and tells whoever waits to hear of a full disk (`OnDiskFull`).
std::error_code NoteWriteFailure(const std::string& path, std::error_code error);

}  // namespace os
