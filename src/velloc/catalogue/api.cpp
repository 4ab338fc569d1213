#include "catalogue/api_lock.h"
#include "catalogue/client_notifier.h"
#include "catalogue/families_catalog.h"
#include "catalogue/font_caches.h"
#include "catalogue/font_finder.h"
#include "catalogue/font_loader.h"
#include "catalogue/font_manager.h"
#include "catalogue/font_repo.h"
#include "runtime/library_status.h"
#include "runtime/log.h"
#include "runtime/task_execution.h"
#include "velloc/velloc.h"

namespace vl {
namespace {

constexpr std::string_view kLogComponent = "VLApiImpl";

/// Null unless the library is initialised.
std::shared_ptr<FontManager> RunningManager() {
  return GetVlStatus() == VLStatusCode::Uninitialized ? nullptr : FontManager::Current();
}

void DeliverDeferred(const FontManager& manager) {
  manager.Notifier().HandleSilentlyDeferredFontCallbacks();
  manager.Loader().HandleSilentlyInsertedFonts();
}

void DiscardDeferred(const FontManager& manager) {
  manager.Notifier().DiscardDeferredFontCallbacks();
  manager.Loader().DiscardSilentlyInsertedFonts();
}

/// Ends a library that still runs when it is unloaded or the process exits, without calling its clients any more.
struct TerminateAtUnload {
  ~TerminateAtUnload() {
    RunAndIgnoreFailure([] {
      if (const auto manager = FontManager::Current()) {
        manager->Notifier().RemoveAll();
        VLTerminate({});
      }
      WaitForAsyncJobs();
    });
  }
};

}  // namespace

std::string VLInitialize(const InitParams& params) {
  // Created after all other process-wide objects, and so destroyed before them.
  static const TerminateAtUnload terminateAtUnload;

  const ApiLock lock(ApiLock::Purpose::kInitialize);
  VL_LOG(VL_INFO, "VL Status: ", VLStatusCodeToString(GetVlStatus()));
  std::string clientId = FontManager::GetInstance()->Init(params);
  VL_LOG(VL_INFO, "VL Status: ", VLStatusCodeToString(GetVlStatus()));
  return clientId;
}

void VLRefresh(std::string accessToken) {
  const ApiLock lock(ApiLock::Purpose::kUse);
  if (!lock) return;
  if (const auto manager = FontManager::Current()) manager->Refresh(std::move(accessToken));
}

void VLTerminate(const std::string& clientId) {
  const ApiLock lock(ApiLock::Purpose::kTerminate);
  VL_LOG(VL_TRACE, "InternalTerm() called for vlClientId ", clientId);
  const auto manager = FontManager::Current();
  if (!manager) return StatusCallbacks().Remove(clientId);

  manager->Notifier().Remove(clientId);
  SetVlStatus(VLStatusCode::Uninitialized);
  SafeTerminateVLBackgroundThread();
  manager->Shutdown();
  FontManager::DeleteInstance();
  FontRepo::DeleteInstance();
  // Work that was under way may have set a status of its own meanwhile.
  if (GetVlStatus() != VLStatusCode::Uninitialized) SetVlStatus(VLStatusCode::Uninitialized);
  CloseLogger();
}

void VLPause(bool keepLoopRunning) {
  if (PauseVlStatus()) SetLoopGateOpen(keepLoopRunning);
}

void VLResume(bool discardDeferred) {
  SetLoopGateOpen(true);
  ResumeVlStatus();
  // Also when a catalogue or an error has ended the paused status already: what was deferred still waits.
  const auto manager = RunningManager();
  if (!manager) return;
  // The discard is done at once: posted, it could run after a pause that came meanwhile, and take what that pause
  // keeps too, which the next resume may be asked to deliver.
  if (discardDeferred) return DiscardDeferred(*manager);
  manager->Post({std::bind_front(DeliverDeferred, std::ref(*manager))});
}

VLFontSet VLGetExploreFonts() {
  if (const auto manager = RunningManager()) return manager->Families().ExploreSet();
  VL_LOG(VL_ERROR, "vl::VLGetExploreFonts(): Background thread has already been terminated.");
  return {};
}

bool VLFindFonts(const std::vector<std::string>& names, VLFindFontsCallback findCallback, VLFontCallback fontCallback,
                 VLFontOperationMode mode, VLTaskPriority priority) {
  const auto manager = RunningManager();
  if (!manager) return false;
  const FontFinder finder(*manager, std::move(findCallback), std::move(fontCallback), mode, priority);
  if (IsVlReady()) {
    finder.FindFonts(names);
  } else {
    finder.BulkFindFonts(names);
  }
  return true;
}

void VLPurgeCacheTask(VLPurgeKind kind, VLPurgeCacheCallback callback) {
  if (const ApiLock lock(ApiLock::Purpose::kUse); lock) {
    if (const auto manager = RunningManager()) return manager->Caches().PurgeCache(kind, std::move(callback));
  }
  if (callback) {
    callback(nullptr, false, AsFatal({VLErrorCode::Error_Unknown, "VLPurgeCacheTask: Fatal error, no Font Manager!"}));
  }
}

}  // namespace vl
