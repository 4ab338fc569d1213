/*
 * Keeps one status and one last error for the process, under two separate locks, and tells the
 * registered callbacks of status changes. Status changes go through ChangeStatus, which decides
 * and stores under the status lock and calls out after releasing it. Errors go through StoreError,
 * which protects a standing fatal error unless told otherwise. ReportError and ForceError join the
 * two, error first, because the callbacks are handed the stored error along with
 * Error_Encountered.
 */
#include "runtime/library_status.h"

#include <span>

#include "os/clock.h"
#include "runtime/log.h"

namespace vl {
namespace {

using enum VLStatusCode;

// NameAt indexes this by the enumerator's value, so the order here must follow VLStatusCode;
// kErrorNames likewise follows VLErrorCode.
constexpr const char* kStatusNames[] = {
    "Uninitialized", "Working_Initializing", "Working_Initialized", "Done_Initialized", "Paused", "Error_Encountered"};
constexpr const char* kErrorNames[] = {
    "Error_None",
    "Error_UserOffline",
    "Error_IncompleteResponse",
    "Error_NimbraUnreachable",
    "Error_AuthenticationFailure",
    "Error_AuthTokenInvalid",
    "Error_BFEUserError",
    "Error_NimbraCDNError",
    "Error_JsonParseError",
    "Error_NimbraBadResponse",
    "Error_CacheDirNotPresent",
    "Error_SharvelFontDictCreationFailed",
    "Error_InvalidFont",
    "Error_MemAllocationFailed",
    "Error_SyncedStatusUnavailable",
    "Error_DiskWriteFailed",
    "Error_DiskCacheCapacityReached",
    "Error_Forbidden",
    "Error_NetworkPreferenceMismatch",
    "Error_FontSizeLimitExceeded",
};

std::mutex gStatusMutex;
VLStatusCode gStatus = Uninitialized;
// Guarded by gStatusMutex like gStatus, and read only while gStatus is Paused.
VLStatusCode gStatusBeforePause = Uninitialized;
std::chrono::milliseconds gStatusTime;

std::mutex gErrorMutex;
VLError gLastError;

StatusCallbackRegistry gStatusCallbacks;

// A value past the table gives "Error_Unknown", for a status too: with six status names, 5 is the
// last value that has one. A negative value becomes a huge index and ends there as well.
std::string NameAt(std::span<const char* const> names, std::size_t value) {
  return value < names.size() ? names[value] : "Error_Unknown";
}

/// `choose` runs under the status lock and answers the new status, or none to leave it.
template <class Choose>
bool ChangeStatus(Choose choose) {
  constexpr std::string_view kLogComponent = "vl::SetVlStatus";
  VL_LOG(VL_INFO, "Acquiring VLStatus Lock");
  std::optional<VLStatusCode> status;
  {
    const std::scoped_lock lock(gStatusMutex);
    status = choose();
    if (status) {
      gStatusTime = os::UpTime();
      gStatus = *status;
      VL_LOG(VL_INFO, "Setting VLStatus to : ", VLStatusCodeToString(*status));
    }
  }
  VL_LOG(VL_INFO, "Destroyed VLStatus Lock");
  // Runs outside the lock, because a callback that reads the status would otherwise block on the
  // mutex its own thread holds. It gets the status set here, which another thread may have
  // replaced by then.
  if (status) gStatusCallbacks.Invoke(*status, status == Error_Encountered ? GetVlError() : VLError());
  return status.has_value();
}

bool StoreError(VLError error, bool replaceFatal) {
  constexpr std::string_view kLogComponent = "vl::SetVlError";
  VL_LOG(VL_INFO, "Acquiring VLErrorLock");
  bool stored = false;
  {
    const std::scoped_lock lock(gErrorMutex);
    stored = replaceFatal || !gLastError.fatal;
    if (stored) {
      gLastError = std::move(error);
      VL_LOG(VL_INFO, "Setting VLError to : ", ErrorToString(gLastError.code));
    }
  }
  VL_LOG(VL_INFO, "Destroyed VLError Lock");
  return stored;
}

}  // namespace

StatusCallbackRegistry& StatusCallbacks() { return gStatusCallbacks; }

void SetVlStatus(VLStatusCode status) {
  ChangeStatus([status] { return status; });
}

bool SetVlStatusWhen(VLStatusCode status, const std::function<bool()>& when) {
  return ChangeStatus([&] { return when() ? std::optional(status) : std::nullopt; });
}

VLStatusCode GetVlStatus() {
  const std::scoped_lock lock(gStatusMutex);
  return gStatus;
}

std::chrono::milliseconds TimeSinceStatusChange() {
  const std::scoped_lock lock(gStatusMutex);
  return os::UpTime() - gStatusTime;
}

bool IsVlReady() {
  const std::scoped_lock lock(gStatusMutex);
  // A pause does not hide readiness: Paused after Done_Initialized is ready, Paused after
  // Working_Initializing is not.
  return (gStatus == Paused ? gStatusBeforePause : gStatus) == Done_Initialized;
}

bool PauseVlStatus() {
  return ChangeStatus([] {
    // A second pause must not overwrite the remembered status: from Done_Initialized, pause,
    // pause, resume ends in Done_Initialized again.
    if (gStatus != Paused) gStatusBeforePause = gStatus;
    return gStatus == Uninitialized ? std::nullopt : std::optional(Paused);
  });
}

bool ResumeVlStatus() {
  return ChangeStatus([] { return gStatus == Paused ? std::optional(gStatusBeforePause) : std::nullopt; });
}

void SetVlError(VLError error) { StoreError(std::move(error), /*replaceFatal=*/true); }

VLError GetVlError() {
  const std::scoped_lock lock(gErrorMutex);
  return gLastError;
}

VLError VLGetError() { return GetVlError(); }

std::optional<VLError> GetFatalError() {
  const std::scoped_lock lock(gErrorMutex);
  return gLastError.fatal ? std::optional(gLastError) : std::nullopt;
}

// The two locks are taken one after the other, so the answer is no joint snapshot of status and
// error.
bool HasFailedFatally() { return GetVlStatus() == Error_Encountered && GetFatalError(); }

bool ReportError(VLError error) {
  if (!StoreError(std::move(error), /*replaceFatal=*/false)) return false;
  SetVlStatus(Error_Encountered);
  return true;
}

void ForceError(VLError error) {
  SetVlError(std::move(error));
  SetVlStatus(Error_Encountered);
}

bool RefusesRequests(std::string_view logComponent, std::string_view caller) {
  const auto error = GetFatalError();
  if (error) VL_LOG_AS(logComponent, VL_INFO, caller, ": Not generating request due to fatal error: ", error->text);
  return error.has_value();
}

std::string VLStatusCodeToString(VLStatusCode status) { return NameAt(kStatusNames, static_cast<std::size_t>(status)); }

std::string ErrorToString(VLErrorCode code) { return NameAt(kErrorNames, static_cast<std::size_t>(code)); }

}  // namespace vl
