/*
 * Decides whether a font comes from the disk cache or is requested from the service, and posts the
 * download to the event loop. A client's request enters through Fetch, and display fonts through
 * IncrementalDownloadDisplayFonts, which walks the families with a cursor; both end in
 * ScheduleFontDownloadTask. The cursor and the stop flag are shared between threads and guarded by
 * the font manager's lock, which must not be held when an event is posted.
 */
#include "catalogue/font_downloader.h"

#include "catalogue/font_caches.h"
#include "catalogue/font_loader.h"
#include "catalogue/font_manager.h"
#include "catalogue/font_repo.h"
#include "runtime/library_status.h"
#include "runtime/log.h"
#include "runtime/service/plexar_tech_adapter.h"
#include "runtime/task_execution.h"

namespace vl {
namespace {

constexpr std::string_view kLogComponent = "VLFontManager";

}  // namespace

void FontDownloader::Fetch(const FontPtr& font, VLFontCallback callback, VLFontOperationMode mode,
                           VLTaskPriority priority) {
  if (mode == VLFontOperationMode::kFindOnly) return;
  const DownloadRequest request{.font = font,
                                .callbacks = {std::move(callback)},
                                .priority = priority,
                                .forceDownload = mode == VLFontOperationMode::kDownload};
  // A forced download skips the disk; otherwise the service is asked only if the disk cannot
  // supply the font.
  if (request.forceDownload || !mManager.Loader().GetFontFromDisk(font, request.callbacks, /*requested=*/true)) {
    ScheduleFontDownloadTask(request);
  }
}

void FontDownloader::ScheduleFontDownloadTask(const DownloadRequest& request) {
  VL_LOG(VL_TRACE, "FontManager::ScheduleFontDownloadTask called.");
  auto lock = mManager.Lock();
  VL_LOG(VL_TRACE, "ScheduleFontDownloadTask: Acquired FontManager lock");
  PlexarTechAdapter* adapter = mManager.Adapter();
  // Checked before the font is marked as scheduled, so a refused request leaves no mark behind.
  if (!adapter || !MayDownload(request)) return;

  const FontPtr& font = request.font;
  // Answers the previous state. A repeated request is still posted if it has callbacks, because
  // they are owed an answer; without any there is nothing to add to the download under way.
  if (font->SetDownloadScheduled(true)) {
    VL_LOG(VL_DEBUG,
           "FontManager::ScheduleFontDownloadTask: Downloading already scheduled for font : ", font->GetFontName());
    if (request.callbacks.empty()) return;
  }
  // A refused post answers the callbacks at once, and they may call the library.
  lock.unlock();
  // The request is copied into both functions, as the caller's may be gone when they run. A
  // discarded event must clear the mark, or later requests without callbacks would be taken for
  // repeats and dropped.
  mManager.Post({.mTask = [adapter, request] { adapter->Downloads().DownloadFont(request); },
                 .mPriority = request.priority,
                 .mOnDiscarded =
                     [this, request] {
                       request.font->SetDownloadScheduled(false);
                       mManager.Loader().SendCancelled(request);
                     }});
}

/// Call it under the font manager's lock.
bool FontDownloader::MayDownload(const DownloadRequest& request) const {
  const Font& font = *request.font;
  if (!request.isExplicitRequest && mDownloadStopped) {
    VL_LOG(VL_INFO,
           "FontManager::ScheduleFontDownloadTask - No downloading allowed. Discarding download request for : ",
           font.GetNbID());
    return false;
  }
  // ResetRetryCount lifts the second condition but not the first.
  if (font.IsDirty() || font.GetRetryCount() == 0) {
    VL_LOG(VL_INFO,
           "FontManager::ScheduleFontDownloadTask - Dirty font file. Not downloading second time : ", font.GetNbID());
    return false;
  }
  if (const auto error = GetFatalError()) {
    VL_LOG(VL_ERROR, "FontManager::ScheduleFontDownloadTask: Not generating request due to fatal error: ", error->text);
    return false;
  }
  // Without a key there is no file name to cache the font under.
  return !font.GetKey().empty();
}

void FontDownloader::IncrementalDownloadDisplayFonts(std::size_t blockSize) {
  VL_LOG(VL_TRACE, "FontManager::IncrementalDownloadDisplayFonts with block size :", blockSize);
  CacheManager* cache = mManager.Caches().CloudFonts();
  if (!cache) return;
  const std::size_t cached = cache->GetNumberOfFonts();
  VL_LOG(VL_TRACE, "FontManager::IncrementalDownloadDisplayFonts Numfonts is :", cached, " and blockSize is ",
         blockSize);

  // The inner minimum keeps the unsigned subtraction from wrapping when more fonts are cached than
  // the limit allows. With a limit of, say, 100 and a block of 20, 95 cached fonts leave 5 to ask
  // for, and 120 leave 0.
  std::size_t wanted = std::min(blockSize, kDisplayFontLimit - std::min(cached, kDisplayFontLimit));
  while (wanted > 0 && !IsVLBackgroundTerminated()) {
    const FontFamilyPtr family = NextFamily();
    if (!family) return;
    const FontPtr font = family->DisplayFont();
    // Such a family does not use up the block. The loop still ends, since each pass moves the
    // cursor on and NextFamily answers null after the last family.
    if (!font || font->IsReady() || mManager.Loader().GetFontFromDisk(font, kEveryClient, /*requested=*/true)) continue;
    ScheduleFontDownloadTask(
        {.font = font, .callbacks = kEveryClient, .isDisplayFont = true, .isExplicitRequest = false});
    --wanted;
  }
}

/// Each family goes to one caller only. Null after the last, and once downloads are stopped.
FontFamilyPtr FontDownloader::NextFamily() {
  const auto lock = mManager.Lock();
  // Reading and advancing under one lock keeps two callers from getting the same family. At the
  // end the cursor stays where it is until RewindDisplayFonts.
  FontFamilyPtr family = mDownloadStopped ? nullptr : FontRepo::GetInstance()->GetFamilyAt(mDisplayFontCursor);
  if (family) ++mDisplayFontCursor;
  return family;
}

void FontDownloader::SetDownloadStopped() {
  const auto lock = mManager.Lock();
  mDownloadStopped = true;
}

bool FontDownloader::IsDownloadAllowed() const {
  const auto lock = mManager.Lock();
  // Only a snapshot: downloads may be stopped as soon as the lock is released.
  return !mDownloadStopped;
}

}  // namespace vl
