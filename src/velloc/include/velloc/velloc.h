#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "velloc/font_set.h"
#include "velloc/init_params.h"
#include "velloc/status.h"

/// Velloc, the client of the Nimbra cloud fonts. It keeps the catalogue and a cache of font files, which it shares
/// with other processes, and follows what the sync service has activated.
///
/// Any thread may call these functions, also from a callback. The exceptions come from termination, which waits for
/// the library's threads: a callback must not call `VLInitialize` or `VLTerminate` while another thread terminates,
/// and a font callback, which can run under the cache's lock, must not call `VLTerminate` at all.
/// The ZUT client must be bound from the start of the library to its end.
namespace vl {

/// Starts the library and returns; the status callback tells how the catalogue comes along. Answers the client's
/// identifier, which is empty without a status callback or when the library runs already.
std::string VLInitialize(const InitParams& params);

/// Starts again with a new access token: clears the last error, drops the requests under way and asks for the
/// catalogue. A dropped font download answers its callbacks with `Error_RetryLater`; ask again once the status is
/// `Done_Initialized`. Does nothing before the start, or once termination has begun.
void VLRefresh(std::string accessToken);

/// Ends the library, for every client, and waits for its threads. It forgets the callbacks of the client that it
/// names alone: another client's status callback hears the end, and the next start too. On the library's event loop,
/// where some callbacks run, it throws `std::system_error` and leaves the rest to a call from another thread.
void VLTerminate(const std::string& clientId);

/// Holds the notifications back and, unless `keepLoopRunning`, the requests too.
void VLPause(bool keepLoopRunning);
/// Lets them through again. What the pause held back is then delivered on the event loop or, with
/// `discardDeferred`, dropped before this returns: a pause that follows keeps its own for its own resume.
void VLResume(bool discardDeferred);

/// Every family of the catalogue; an empty handle until it is loaded.
VLFontSet VLGetExploreFonts();

using VLFindFontsResults = std::vector<std::pair<std::string, VLFont>>;
using VLFindFontsCallback = std::function<void(VLFindFontsResults&& results, VLError&& error)>;

/// Finds fonts by PostScript name: in the catalogue once it is loaded, and by asking the service until then.
/// `findCallback` runs on another thread and gets an empty handle for a name that is no cloud font; a refresh or the
/// termination can cancel it. `fontCallback` hears of the downloads that `mode` asks for. Both may be empty.
/// False, and neither is called, when the library is not initialised.
bool VLFindFonts(const std::vector<std::string>& names, VLFindFontsCallback findCallback, VLFontCallback fontCallback,
                 VLFontOperationMode mode, VLTaskPriority priority);

using VLPurgeCacheCallback = std::function<bool(void* userData, bool success, const VLError& error)>;

/// Empties the cache, later and on the library's thread. The callback may be empty. A purge that a refresh or the
/// termination drops before it runs answers false with `Error_RetryLater`.
void VLPurgeCacheTask(VLPurgeKind kind, VLPurgeCacheCallback callback);

}  // namespace vl
