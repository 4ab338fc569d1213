#pragma once

#include <cerrno>
#include <system_error>

namespace os {

inline std::error_code LastError() { return {errno, std::generic_category()}; }

/// The error of a system call that answers 0 on success.
inline std::error_code ErrorOf(int result) { return result == 0 ? std::error_code() : LastError(); }

}  // namespace os
