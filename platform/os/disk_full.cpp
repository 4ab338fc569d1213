#include <atomic>
#include <cerrno>
#include <mutex>

#include "os/controls.h"
#include "os/errors.h"

namespace os {
namespace {

std::mutex noticeMutex;
std::function<void(const std::string&)> notice;  ///< Emptied once it has been called.

bool MeansDiskFull(const std::error_code& error) {
  return error == std::errc::no_space_on_device ||
         (error.category() == std::generic_category() && error.value() == EDQUOT);
}

}  // namespace

void OnDiskFull(std::function<void(const std::string& path)> tell) {
  const std::scoped_lock lock(noticeMutex);
  notice = std::move(tell);
}

std::error_code NoteWriteFailure(const std::string& path, std::error_code error) {
  if (!MeansDiskFull(error)) return error;
  std::function<void(const std::string&)> tell;
  {
    const std::scoped_lock lock(noticeMutex);
    tell.swap(notice);
  }
  // Outside the lock: whoever hears it may write again, and fail again.
  if (tell) tell(path);
  return error;
}

}  // namespace os
