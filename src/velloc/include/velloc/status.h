#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace vl {

enum class VLStatusCode : std::uint32_t {
  Uninitialized,
  Working_Initializing,  ///< Waiting for the catalogue.
  Working_Initialized,   ///< The font model is built; storing it and telling the clients follow.
  Done_Initialized,
  Paused,
  Error_Encountered,  ///< `VLGetError` says which.
};

enum class VLErrorCode : std::uint32_t {
  Error_None,
  Error_UserOffline,
  Error_IncompleteResponse,
  Error_NimbraUnreachable,
  Error_AuthenticationFailure,
  Error_AuthTokenInvalid,
  Error_BFEUserError,
  Error_NimbraCDNError,
  Error_JsonParseError,
  Error_NimbraBadResponse,
  Error_CacheDirNotPresent,
  Error_SharvelFontDictCreationFailed,
  Error_InvalidFont,
  Error_MemAllocationFailed,
  Error_SyncedStatusUnavailable,
  Error_DiskWriteFailed,
  Error_DiskCacheCapacityReached,
  Error_Forbidden,
  Error_NetworkPreferenceMismatch,
  Error_FontSizeLimitExceeded,
  Error_RetryLater,  ///< 20. `ErrorToString` has no name for it.
  Error_Unknown,     ///< 21.
};

struct VLError {
  VLErrorCode code = VLErrorCode::Error_None;
  std::string text = "No Error";
  bool fatal = false;  ///< As the last error, it stops new requests until `VLRefresh`.

  bool operator==(const VLError&) const = default;
};

/// Gets the last error with `Error_Encountered`, and no error with any other status.
/// Like every callback of the library it gets null for `userData`, and its result is ignored.
using VLStatusCallback = std::function<bool(void* userData, const VLStatusCode& status, const VLError& error)>;

VLStatusCode GetVlStatus();

/// A copy of the last error.
VLError VLGetError();

/// Whether the catalogue is loaded: the status is `Done_Initialized`, or was when the library was paused.
bool IsVlReady();

std::string VLStatusCodeToString(VLStatusCode status);
std::string ErrorToString(VLErrorCode code);

}  // namespace vl
