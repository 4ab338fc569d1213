#pragma once

#include <memory>

#include "runtime/service/catalog_requests.h"
#include "runtime/service/cdn_requests.h"
#include "runtime/service/download_requests.h"
#include "runtime/service/favorite_requests.h"
#include "runtime/service/service_link.h"
#include "runtime/service/sync_requests.h"

namespace vl {

class FontManager;

struct BulkFindRequest {
  std::vector<std::string> names;
  std::string locale;
  /// A failed request is sent again while this is not negative.
  int retriesLeft = 0;
  std::function<void(const std::vector<plexar::nimbra::BulkFindFontTaskResult>&, VLError)> done;
};

/// The library's side of the conversation with the Nimbra service, one piece per topic. Requests go out from the event
/// loop unless they say otherwise. Their answers are handled on the service client's threads, several at once.
class PlexarTechAdapter {
 public:
  PlexarTechAdapter(FontManager& manager, const PlexarTechAdapterParams& params);

  const std::shared_ptr<ServiceLink>& Link() const { return mLink; }
  CdnRequests& Cdn() { return mCdn; }
  CatalogRequests& Catalog() { return mCatalog; }
  DownloadRequests& Downloads() { return mDownloads; }
  SyncRequests& Syncs() { return mSyncs; }
  FavoriteRequests& Favorites() { return mFavorites; }

  /// Starts the service client and answers its error.
  TaskErrorPtr InitTaskManager();
  void UpdatePlexarTechAdapterParams(const std::string& userID, const std::string& accessToken);

  /// The requests under way get no answer. Any thread.
  void AbortAllPendingTasks();
  /// Also waits for the answers that run on other threads.
  void Terminate() { mLink->Terminate(); }

  /// Any thread. The last failure also becomes the last error, without a change of the status.
  void BulkFindFonts(const BulkFindRequest& request);

 private:
  void HandleBulkFindFonts(BulkFindRequest request, const std::vector<plexar::nimbra::BulkFindFontTaskResult>& results,
                           const TaskErrorPtr& error);

  FontManager& mManager;
  const std::shared_ptr<ServiceLink> mLink;
  CdnRequests mCdn;
  CatalogRequests mCatalog;
  DownloadRequests mDownloads;
  SyncRequests mSyncs;
  FavoriteRequests mFavorites;
};

}  // namespace vl
