#pragma once

#include <mutex>
#include <string>
#include <unordered_map>

#include "catalogue/download_request.h"
#include "runtime/service/cdn_requests.h"

namespace vl {

/// Gets a font's data from the cheapest source that works: memory, the disk cache, a download that is under way here
/// or in another process, and only then the service.
class DownloadRequests {
 public:
  DownloadRequests(FontManager& manager, ServiceLink& link, CdnRequests& cdn)
      : mManager(manager), mLink(link), mCdn(cdn) {}

  /// Can hold the event loop for 10 seconds while another process downloads the font.
  void DownloadFont(const DownloadRequest& request);

  /// Forgets the downloads whose requests were aborted and tells their requesters, so that they can ask again. Any
  /// thread; hold no lock.
  void AbandonPendingDownloads();

 private:
  bool AnswerFromCache(const DownloadRequest& request) const;
  bool JoinPendingDownload(const DownloadRequest& request);
  bool CountDownload(const DownloadRequest& request) const;
  void StartDownload(const DownloadRequest& request, const std::string& lockPath);
  ErrorKind RenewTokenIfExpired() const;
  void RenewTokenOfJoinedRequest(const DownloadRequest& request) const;
  /// Ends the request, then tells its callbacks.
  void ReportTokenFailure(const DownloadRequest& request, ErrorKind kind) const;
  void TellTokenFailure(const DownloadRequest& request, ErrorKind kind) const;
  void HandleDownloadFont(const DownloadRequest& sent, std::string data, const TaskErrorPtr& error);
  DownloadRequest ErasePendingDownload(DownloadRequest sent);

  FontManager& mManager;
  ServiceLink& mLink;
  CdnRequests& mCdn;

  std::mutex mPendingDownloadsMutex;
  /// By font id, each with the callbacks of all requests that wait for it. Only the event loop adds to it.
  std::unordered_map<std::string, DownloadRequest> mPendingDownloads;
};

}  // namespace vl
