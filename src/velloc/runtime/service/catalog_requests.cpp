/*
 * Fetches the catalogue text, or settles for the copy that another process has just stored.
 * GetCatalogJson first waits for such a process and otherwise schedules a request; both ways lead
 * to HandleFamiliesInfo, which calls the completion or counts the failure.
 */
#include "runtime/service/catalog_requests.h"

#include "catalogue/catalog_store.h"
#include "catalogue/font_manager.h"
#include "runtime/library_status.h"
#include "runtime/log.h"
#include "storage/utils.h"

namespace vl {
namespace {

constexpr std::string_view kLogComponent = kAdapterLogComponent;
constexpr std::chrono::seconds kWaitForOtherProcess(20);

}  // namespace

void CatalogRequests::GetCatalogJson(const std::string& modifiedSince, const Completion& completion) {
  VL_LOG(VL_TRACE, "PlexarTechAdapter::GetCatalogJson called!");
  const bool downloadedByOther = WaitForOtherProcess();
  if (downloadedByOther) {
    VL_LOG(VL_INFO,
           "PlexarTechAdapter::GetCatalogJson : Json downloaded by other process, so just reading the json from disk!");
    HandleFamiliesInfo(completion, {}, nullptr);
  }

  // Read after the wait, which can take 20 seconds, and as one copy, so the token and the URL
  // belong together.
  const CdnDetails details = mCdn.Details();
  if (details.catalogUrl.empty()) {
    // The download lock stays as it is: the font manager's retry or its catalogue handler gives it back.
    ForceError(AsFatal({VLErrorCode::Error_NimbraUnreachable, "Not able to get nimbra URL for fetching catalog"}));
  } else if (!downloadedByOther) {
    mManager.Catalogs().JsonDownloadLock()->TryLock();
    VL_LOG(VL_INFO, "PlexarTechAdapter::GetCatalogJson : Scheduling download request for catalog json!");
    // bind_front copies the completion, so the caller's reference may end before the answer
    // arrives.
    mLink.GetNimbraTasksManager().GetFamilies(
        details.serviceToken, modifiedSince, details.catalogUrl,
        mManager.WhileRunning(std::bind_front(&CatalogRequests::HandleFamiliesInfo, this, completion)));
  }
}

/// True when another process was downloading the catalogue and has stored it.
bool CatalogRequests::WaitForOtherProcess() const {
  CatalogStore& store = mManager.Catalogs();
  const std::string path = store.GetCatalogFilePath();
  // The order matters: without a download file there is no waiting; the shared lock then has to be
  // granted within 20 seconds, which an exclusive holder prevents until it lets go; the last test
  // requires a catalogue to be there.
  return utils::FileExists(DownloadName(path)) && store.JsonDownloadLock()->TimedLockSharable(kWaitForOtherProcess) &&
         utils::FileExists(path);
}

void CatalogRequests::HandleFamiliesInfo(const Completion& completion, std::string json, const TaskErrorPtr& error) {
  VL_LOG(VL_TRACE, "PlexarTechAdapter::HandleFamiliesInfo called!");
  if (FailedBeyondNotModified(error)) {
    // The completion releases the lock after a success; it is not called here, so this branch must
    // do it.
    mManager.Catalogs().ReleaseJsonLock();
    mCatalogErrorCount.Report(error->kind, "HandleFamiliesInfo ", "Family Json request received an error");
    VL_LOG(VL_ERROR, "HandleFamiliesInfo - Received an error: ", error->kind);
  } else {
    VL_LOG(VL_DEBUG, json.empty() ? "HandleFamiliesInfo - Received families json list is empty"
                                  : "HandleFamiliesInfo - Received full families json list");
    VL_LOG(VL_DEBUG, "HandleFamiliesInfo - Received families json list or list not modified.");
    mCatalogErrorCount.Reset();
    if (completion) completion(std::move(json));
  }
  mLink.GetNimbraTasksManager().SetError(error);
}

}  // namespace vl
