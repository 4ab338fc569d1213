#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string_view>

#include "runtime/callback_registry.h"
#include "velloc/status.h"

// The process-wide status and last error. Any thread. Whatever changes the status runs the clients' status callbacks,
// which may refresh the library: hold no lock then but the API lock.
namespace vl {

using StatusCallbackRegistry = CallbackRegistry<VLStatusCallback>;
StatusCallbackRegistry& StatusCallbacks();

void SetVlStatus(VLStatusCode status);
/// Sets the status when `when` holds, and answers whether it did. `when` runs under the status lock, so that what it
/// reads or changes goes together with the status; it takes no lock but that of its own data.
bool SetVlStatusWhen(VLStatusCode status, const std::function<bool()>& when);
std::chrono::milliseconds TimeSinceStatusChange();

inline bool IsPaused() { return GetVlStatus() == VLStatusCode::Paused; }

/// Tells nobody.
void SetVlError(VLError error);
VLError GetVlError();

/// The last error, if it is fatal.
std::optional<VLError> GetFatalError();

/// Whether the status is `Error_Encountered` with a fatal error.
bool HasFailedFatally();

/// Stores the error and sets `Error_Encountered`. False, and nothing changes, while a fatal error stands.
bool ReportError(VLError error);

/// Stores the error, also in the place of a fatal one, and sets `Error_Encountered`.
void ForceError(VLError error);

inline VLError AsFatal(VLError error) {
  error.fatal = true;
  return error;
}

/// True while a fatal error stands, and then it logs that `caller` makes no request.
bool RefusesRequests(std::string_view logComponent, std::string_view caller);

/// Sets `Paused` and remembers the status before the first pause. False when the library is not initialised.
bool PauseVlStatus();

/// Restores the remembered status. False when the status is not `Paused`.
bool ResumeVlStatus();

}  // namespace vl
