#include "runtime/service/plexar_tech_adapter.h"

#include "catalogue/font_manager.h"
#include "runtime/library_status.h"
#include "runtime/log.h"

namespace vl {
namespace {

constexpr std::string_view kLogComponent = kAdapterLogComponent;

}  // namespace

PlexarTechAdapter::PlexarTechAdapter(FontManager& manager, const PlexarTechAdapterParams& params)
    : mManager(manager),
      mLink(std::make_shared<ServiceLink>(params.client)),
      mCdn(manager, *mLink, params),
      mCatalog(manager, *mLink, mCdn),
      mDownloads(manager, *mLink, mCdn),
      mSyncs(manager, *mLink),
      mFavorites(manager, *mLink) {}

TaskErrorPtr PlexarTechAdapter::InitTaskManager() {
  VL_LOG(VL_TRACE, "Initializing PlexarTechAdapter.");
  return mLink->GetNimbraTasksManager().GetError();
}

void PlexarTechAdapter::UpdatePlexarTechAdapterParams(const std::string& userID, const std::string& accessToken) {
  mLink->SetUserCredentials(userID, accessToken);
}

void PlexarTechAdapter::AbortAllPendingTasks() {
  // In this order, so that a download that starts meanwhile can lose its record but never keep one without a request.
  mLink->AbortAllPendingTasks();
  mDownloads.AbandonPendingDownloads();
  mSyncs.AbandonUnanswered();
}

void PlexarTechAdapter::BulkFindFonts(const BulkFindRequest& request) {
  VL_LOG(VL_TRACE, "Scheduling task for BulkFindFonts");
  mLink->GetNimbraTasksManager().BulkFindFonts(
      request.names, request.locale,
      mManager.WhileRunning(std::bind_front(&PlexarTechAdapter::HandleBulkFindFonts, this, request)));
}

void PlexarTechAdapter::HandleBulkFindFonts(BulkFindRequest request,
                                            const std::vector<plexar::nimbra::BulkFindFontTaskResult>& results,
                                            const TaskErrorPtr& error) {
  VL_LOG(VL_TRACE, "PlexarTechAdapter::HandleBulkFindFonts called!");
  if (!FailedBeyondNotModified(error)) return request.done(results, {});
  if (request.retriesLeft-- >= 0) return BulkFindFonts(request);

  const VLError failure = ToVLError(error->kind, "BulkFindFonts request received an error");
  SetVlError(failure);
  request.done(results, failure);
  mLink->GetNimbraTasksManager().SetError(error);
}

}  // namespace vl
