#pragma once

#include <cerrno>
#include <string>
#include <system_error>

namespace os {

inline std::error_code LastError() { return {errno, std::generic_category()}; }

/// The error of a system call that answers 0 on success.
inline std::error_code ErrorOf(int result) { return result == 0 ? std::error_code() : LastError(); }

/// Passes a failed change's error through, and tells whoever waits to hear of a full disk (`OnDiskFull`) or of a
/// folder that cannot be written (`OnFolderNotWritable`).
std::error_code NoteWriteFailure(const std::string& path, std::error_code error);

/// What the injected faults (`WriteFaults`) answer for a write of bytes to `path`.
std::error_code InjectedFault(const std::string& path);

/// What they answer for any other change of the file system at `path`, noted as a failed write is. No error unless
/// they reach every change.
std::error_code RefusedChange(const std::string& path);

/// What the injected faults of reading (`ReadFaults`) answer for opening `path` to read it or listing it.
std::error_code RefusedRead(const std::string& path);

/// Passes a failed read's error through, and tells whoever waits to hear of something in the data folder that cannot
/// be read (`OnNotReadable`).
std::error_code NoteReadFailure(const std::string& path, std::error_code error);

/// Tells whoever listens (`OnSetAside`) that what stood at `path` in the way of the data folder's own is now `aside`.
void NoteSetAside(const std::string& path, const std::string& aside);

/// Makes a change at `path` with a system call that answers 0 on success, unless an injected fault refuses it. Either
/// failure is noted as a failed write is.
template <class Call>
std::error_code Change(const std::string& path, Call call) {
  if (const auto refused = RefusedChange(path)) return refused;
  return NoteWriteFailure(path, ErrorOf(call()));
}

/// Waits until what `descriptor` has open, the file or folder at `path`, is on the disk. `SyncRecord` hears of it.
std::error_code SyncToDisk(int descriptor, const std::string& path);

}  // namespace os
