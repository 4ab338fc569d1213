#include "runtime/service/download_requests.h"

#include "catalogue/font_caches.h"
#include "catalogue/font_downloader.h"
#include "catalogue/font_loader.h"
#include "catalogue/font_manager.h"
#include "runtime/library_status.h"
#include "runtime/log.h"
#include "storage/file_lock.h"
#include "storage/utils.h"
#include "zut/font_engine.h"

namespace vl {
namespace {

using plexar::nimbra::TaskPriority;

constexpr std::string_view kLogComponent = kAdapterLogComponent;
constexpr std::chrono::seconds kWaitForOtherDownload(10);

enum class OtherDownload { kNone, kEnded, kStillRunning };

/// Also waits for an answer of this process that is being stored at this moment.
OtherDownload WaitForOtherDownload(const std::string& lockPath) {
  if (!utils::FileExists(lockPath)) return OtherDownload::kNone;
  FileLock lock(lockPath);
  if (!lock.IsValid()) return OtherDownload::kNone;
  return lock.TimedLockSharable(kWaitForOtherDownload) ? OtherDownload::kEnded : OtherDownload::kStillRunning;
}

TaskPriority ServicePriority(VLTaskPriority priority) {
  switch (priority) {
    case VLTaskPriority::kLow: return TaskPriority::kLow;
    case VLTaskPriority::kHigh: return TaskPriority::kHigh;
    default: return TaskPriority::kNormal;
  }
}

/// Ends a request without an answer.
void Drop(const DownloadRequest& request) { request.font->SetDownloadScheduled(false); }

}  // namespace

void DownloadRequests::DownloadFont(const DownloadRequest& request) {
  const Font& font = *request.font;
  VL_LOG(VL_TRACE, "PlexarTechAdapter::DownloadFont called for ", font.GetNbID());
  if (!request.isExplicitRequest && !mManager.Downloader().IsDownloadAllowed()) return Drop(request);
  if (!request.forceDownload && AnswerFromCache(request)) return;
  if (const auto error = GetFatalError()) {
    VL_LOG(VL_ERROR, "PlexarTechAdapter::DownloadFont: fatal - ", error->text);
    return Drop(request);
  }
  if (JoinPendingDownload(request)) return RenewTokenOfJoinedRequest(request);

  CacheManager* cache = mManager.Caches().InUse();
  const std::string folder = cache ? cache->Folder() : mManager.Config()->folders.GetFontsCacheDir();
  const std::string lockPath = DownloadName(folder + font.GetKey());
  const OtherDownload other = WaitForOtherDownload(lockPath);
  if (other == OtherDownload::kStillRunning) return Drop(request);
  if (other == OtherDownload::kEnded) {
    VL_LOG(VL_INFO, "PlexarTechAdapter::DownloadFont - File reading from disk : ", font.GetNbID());
  }
  // Also without a wait: a download can have ended since the first look.
  if ((other == OtherDownload::kEnded || !request.forceDownload) && AnswerFromCache(request)) return;

  if (!CountDownload(request)) return Drop(request);
  if (const ErrorKind failure = RenewTokenIfExpired(); failure != ErrorKind::kNone) {
    return ReportTokenFailure(request, failure);
  }
  StartDownload(request, lockPath);
}

bool DownloadRequests::AnswerFromCache(const DownloadRequest& request) const {
  FontLoader& loader = mManager.Loader();
  if (const SVBaseRef dictionary = request.font->GetSharvelFontDict(); dictionary && SVFontDictIsUsable(dictionary)) {
    request.font->SetDownloadScheduled(false);
    loader.SendFontAdded(request.font, request.callbacks);
    return true;
  }
  if (!loader.GetFontFromDisk(request.font, request.callbacks, request.isExplicitRequest)) return false;
  loader.ReceivedFontFile(request, {});
  return true;
}

bool DownloadRequests::JoinPendingDownload(const DownloadRequest& request) {
  const std::scoped_lock lock(mPendingDownloadsMutex);
  const auto pending = mPendingDownloads.find(request.font->GetNbID());
  if (pending == mPendingDownloads.end()) return false;
  std::ranges::copy(request.callbacks, std::back_inserter(pending->second.callbacks));
  pending->second.isExplicitRequest |= request.isExplicitRequest;
  return true;
}

/// False, and nothing is counted, for a display font beyond the limit.
bool DownloadRequests::CountDownload(const DownloadRequest& request) const {
  CacheManager* cache = mManager.Caches().InUse();
  if (!cache) return true;
  const std::string name = DownloadName(request.font->GetKey());
  cache->InsertFontCount(name);
  const std::size_t count = cache->GetNumberOfFonts();
  if (!request.isDisplayFont || count <= kDisplayFontLimit) return true;
  VL_LOG(VL_TRACE, "DownloadFont:: Numfonts is :", count, " hence returning");
  cache->RemoveFontCount(name);
  return false;
}

ErrorKind DownloadRequests::RenewTokenIfExpired() const {
  const std::int64_t expiry = mCdn.Details().tokenExpiry;
  if (expiry > utils::SecondsSinceEpoch()) return ErrorKind::kNone;
  VL_LOG(VL_WARN, "PlexarTechAdapter::DownloadFont - CDN token expired! Expiry time: ", expiry);
  return mCdn.FetchCDNDetails();
}

// A request that joins a download has taken neither the font's lock nor a download count, so a failed renewal does
// not end the download that it joined: its callbacks hear of the failure now, and again with that download's answer.
void DownloadRequests::RenewTokenOfJoinedRequest(const DownloadRequest& request) const {
  if (const ErrorKind failure = RenewTokenIfExpired(); failure != ErrorKind::kNone) TellTokenFailure(request, failure);
}

void DownloadRequests::ReportTokenFailure(const DownloadRequest& request, ErrorKind kind) const {
  mManager.Loader().ReceivedFontFile(request, {});
  TellTokenFailure(request, kind);
}

void DownloadRequests::TellTokenFailure(const DownloadRequest& request, ErrorKind kind) const {
  VL_LOG(VL_ERROR, "PlexarTechAdapter::DownloadFont - Error_NimbraCDNError!");
  const VLError error = AsFatal(ToVLError(kind, kNoToken));
  if (ReportError(error)) {
    mManager.Notifier().SendFontRequestCallBacks(request.callbacks, request.font, error, VLFontDictStatus::kFailed);
  }
}

void DownloadRequests::StartDownload(const DownloadRequest& request, const std::string& lockPath) {
  const std::string fontId = request.font->GetNbID();
  request.font->SpendRetry();
  request.font->GetFileLock(lockPath)->TryLock();
  {
    // The record must come first: the answer can arrive before GetFont returns.
    const std::scoped_lock lock(mPendingDownloadsMutex);
    mPendingDownloads.emplace(fontId, request);
  }
  const CdnDetails details = mCdn.Details();
  mLink.GetNimbraTasksManager().GetFont(
      fontId, details.downloadUrl, details.serviceToken, ServicePriority(request.priority),
      mManager.WhileRunning(std::bind_front(&DownloadRequests::HandleDownloadFont, this, request)));
}

/// All that wait for the answer to `sent`, as one request. It has no callbacks when the download was abandoned.
DownloadRequest DownloadRequests::ErasePendingDownload(DownloadRequest sent) {
  const std::scoped_lock lock(mPendingDownloadsMutex);
  if (auto pending = mPendingDownloads.extract(sent.font->GetNbID())) return std::move(pending.mapped());
  sent.callbacks.clear();
  return sent;
}

void DownloadRequests::HandleDownloadFont(const DownloadRequest& sent, std::string data, const TaskErrorPtr& error) {
  VL_LOG(VL_TRACE, "Received response to download font request.");
  const DownloadRequest request = ErasePendingDownload(sent);
  mManager.Loader().ReceivedFontFile(request, Failed(error) ? std::string() : std::move(data));
  if (Failed(error)) {
    const VLError failure = ToVLError(
        error->kind, " Font Download request for font " + request.font->GetFontName() + " received an error.");
    mManager.Notifier().SendFontRequestCallBacks(request.callbacks, request.font, failure, VLFontDictStatus::kFailed);
    VL_LOG(VL_ERROR, "Download request received an error:", error->kind);
  }
  mLink.GetNimbraTasksManager().SetError(error);
}

void DownloadRequests::AbandonPendingDownloads() {
  decltype(mPendingDownloads) abandoned;
  {
    const std::scoped_lock lock(mPendingDownloadsMutex);
    abandoned.swap(mPendingDownloads);
  }
  for (const auto& [fontId, request] : abandoned) {
    request.font->SetDownloadScheduled(false);
    request.font->ResetRetryCount();  // A download that was never answered is no attempt.
    mManager.Loader().EndDownload(*request.font);
    mManager.Loader().SendCancelled(request);
  }
}

}  // namespace vl
