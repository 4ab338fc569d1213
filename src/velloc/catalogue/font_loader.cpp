/*
 * Takes a font's bytes from a download or from the disk cache, makes an engine dictionary of them,
 * inserts it into the cache in use and reports the outcome. ReceivedFontFile drops the bytes,
 * stores them fully or, during a pause, writes them to disk only; GetFontFromDisk later completes
 * the fonts written during a pause. Silent fonts and held cancellations each have their own mutex,
 * and callbacks are sent with neither held. HoldCancellations must be followed by
 * ReleaseCancellations, or the held answers stay unsent.
 */
#include "catalogue/font_loader.h"

#include <algorithm>
#include <array>

#include "catalogue/font_caches.h"
#include "catalogue/font_downloader.h"
#include "catalogue/font_manager.h"
#include "catalogue/font_repo.h"
#include "runtime/library_status.h"
#include "runtime/log.h"
#include "runtime/task_execution.h"
#include "storage/cache_layout.h"
#include "storage/file.h"
#include "storage/utils.h"
#include "zut/font_engine.h"

namespace vl {
namespace {

using Levels = CacheManager::Levels;

constexpr std::string_view kLogComponent = "VLFontManager";

// Null when no engine font could be made of the bytes. A differing identifier is only logged and
// the dictionary is still used; a dictionary without an identifier counts as matching.
SVBaseRef CreateEngineFont(const Font& font, std::shared_ptr<const std::string> bytes, const CacheManager& cache) {
  SVBaseRef dictionary = cache.CreateFont(font.GetNbID(), std::move(bytes));
  if (dictionary && IsLogLevelEnabled(VL_DEBUG) &&
      SVFontDictGetNimbraDesktopIdentifier(dictionary).value_or(font.GetNbID()) != font.GetNbID()) {
    VL_LOG_AS("VLFontImpl", VL_DEBUG, "Font::NbID mismatch for font: ", font.GetFontName());
  }
  return dictionary;
}

void MarkReady(Font& font, std::string path) {
  // The path comes first: whoever sees the font ready may ask for it.
  font.SetFontFilePath(std::move(path));
  font.SetValid(true);
}

VLError Cancelled(const std::string& name) {
  return {VLErrorCode::Error_RetryLater, "Retry after the refresh: the download of font " + name + " was cancelled."};
}

/// A font kept from before a start in another user's name can name a file of that user.
bool IsOwnFontFile(const std::string& path, const CacheLayout& folders) {
  // Every path starts with the empty string, so a folder that is not set has to be skipped, or it
  // would claim any file.
  return std::ranges::any_of(std::array{&folders.cloudFonts, &folders.activatedFonts},
                             [&](const std::string* folder) { return !folder->empty() && path.starts_with(*folder); });
}

void LogDiscarded(const Font& font) {
  VL_LOG(VL_INFO, "FontManager::ReceivedFontFile - Discarding downloaded file: ", font.GetNbID());
}

}  // namespace

VLError CreationFailure(const std::string& fontName) {
  return {VLErrorCode::Error_SharvelFontDictCreationFailed, "SharvelFontDict creation failed for font: " + fontName};
}

// Each way out ends the download, here or in the function that takes over, so that its count and
// its file lock are given back whatever the bytes were.
void FontLoader::ReceivedFontFile(const DownloadRequest& request, std::string bytes) {
  Font& font = *request.font;
  font.SetDownloadScheduled(false);
  CacheManager* cache = mManager.Caches().InUse();
  // Only downloads that nobody asked for are dropped here; an explicit request goes on even while
  // downloads are not allowed.
  if (!request.isExplicitRequest && !mManager.Downloader().IsDownloadAllowed()) {
    LogDiscarded(font);
    return EndDownload(font);
  }
  // Asked for before the bytes are looked at, so that one empty answer does not break the chain of
  // display fonts fetched ahead.
  if (request.isDisplayFont && cache) FetchNextDisplayFont(*cache);
  if (bytes.empty()) return EndDownload(font);
  if (!cache) {
    VL_LOG(VL_DEBUG, "FontManager::ReceivedFontFile : cacheMgr is null");
    return EndDownload(font);
  }
  const auto shared = std::make_shared<const std::string>(std::move(bytes));
  if (IsPaused()) return StoreSilently(request, shared, *cache);
  Store(request, shared, *cache);
}

void FontLoader::FetchNextDisplayFont(const CacheManager& cache) const {
  // Signed, so that a cache below the limit gives a negative number and does not wrap around. With
  // a limit of 10, a cache of 10 fonts gives 0 and one more font is asked for; 11 fonts give 1 and
  // nothing is.
  const auto excess = static_cast<std::int64_t>(cache.GetNumberOfFonts()) - std::int64_t{kDisplayFontLimit};
  if (excess > 0) return;
  VL_LOG(VL_INFO,
         "FontManager::ReceivedFontFile - Pushing next block of tasks for downloading display-fonts and diff is",
         excess);
  mManager.Downloader().IncrementalDownloadDisplayFonts(1);
}

// The download ends only once the cache has the font, since a second request that finds neither would download it
// again; and it ends before anyone is told, since they may ask again at once.
void FontLoader::Store(const DownloadRequest& request, const Bytes& bytes, CacheManager& cache) {
  Font& font = *request.font;
  const SVBaseRef dictionary = CreateEngineFont(font, bytes, cache);
  if (!dictionary) {
    EndDownload(font);
    return RetryOrGiveUp(request);
  }
  font.ResetRetryCount();
  if (StopsForLackOfRoom(font, request.isExplicitRequest, bytes->size(), cache, "FontManager::ReceivedFontFile")) {
    LogDiscarded(font);
    return EndDownload(font);
  }

  const bool inserted =
      cache.Insert(font.GetNbID(), dictionary, *bytes, request.isExplicitRequest, Levels::kMemoryAndDisk);
  if (inserted) MarkReady(font, cache.Folder() + font.GetKey());
  EndDownload(font);
  if (inserted) SendFontAdded(request.font, request.callbacks);
  if (const VLError error = GetVlError(); error.code == VLErrorCode::Error_DiskWriteFailed) {
    mManager.Notifier().SendFontRequestCallBacks(request.callbacks, request.font, error, VLFontDictStatus::kFailed);
  }
}

// Store has ended the failed download by now, so the new request does not meet its lock. The file
// goes first, so that the next attempt cannot read the same bytes from disk. The new request
// carries over the font and the callbacks and nothing else.
void FontLoader::RetryOrGiveUp(const DownloadRequest& request) {
  utils::RemoveFile(request.font->GetFontFilePath());
  if (request.font->GetRetryCount() == 0) return GiveUp(request.font, request.callbacks);
  mManager.Downloader().ScheduleFontDownloadTask({.font = request.font, .callbacks = request.callbacks});
}

// The font's state is changed before the callbacks run, so a client that looks at the font from
// its callback finds it not ready. Being dirty, it is also turned away by GetFontFromDisk.
void FontLoader::GiveUp(const FontPtr& font, const RequestCallbacks& callbacks) const {
  font->SetDirty();
  font->SetFontFilePath({});
  font->SetValid(false);
  mManager.Notifier().SendFontRequestCallBacks(callbacks, font, CreationFailure(font->GetFontName()),
                                               VLFontDictStatus::kFailed);
}

bool FontLoader::StopsForLackOfRoom(const Font& font, bool requested, std::size_t size, const CacheManager& cache,
                                    std::string_view caller) const {
  // A requested font, or one that is not a display font, goes on to the insertion even when the
  // cache has no room. Stopping affects the downloader as a whole, not just this font.
  if (requested || !font.IsDisplayFont() || cache.HasSpaceFor(size)) return false;
  VL_LOG(VL_INFO, caller, " - Stopping downloading. No space to insert in cache: ", font.GetNbID());
  mManager.Downloader().SetDownloadStopped();
  return true;
}

bool FontLoader::GetFontFromDisk(const FontPtr& font, const RequestCallbacks& callbacks, bool requested) {
  CacheManager* cache = mManager.Caches().InUse();
  if (!cache || font->IsDirty() || font->GetKey().empty()) return false;
  std::string path = font->GetFontFilePath();
  // A font without a path fails the test as well, and is looked for under its key in the folder of
  // the cache in use.
  if (!IsOwnFontFile(path, mManager.Config()->folders)) path = cache->Folder() + font->GetKey();
  if (!utils::FileExists(path)) {
    VL_LOG(VL_INFO, "FontManager::GetFontFromDisk - font not available on disk: ", font->GetNbID());
    return false;
  }

  if (const auto bytes = std::make_shared<const std::string>(File(path).Read(kLargestFontFile)); !bytes->empty()) {
    // Returns ahead of the clean-up below: the file is good and stays on disk for a later request.
    if (StopsForLackOfRoom(*font, requested, bytes->size(), *cache, "FontManager::GetFontFromDisk")) return false;
    const SVBaseRef dictionary = CreateEngineFont(*font, bytes, *cache);
    // A missing dictionary, a refused insertion and an empty read all fall through to the removal
    // of the file.
    if (!dictionary) {
      VL_LOG(VL_WARN, "Sharvel fontDict invalid for disk font: ", font->GetFontName());
    } else if (cache->Insert(font->GetNbID(), dictionary, *bytes, requested, Levels::kMemoryAndDisk)) {
      VL_LOG(VL_INFO, "FontManager::GetFontFromDisk - font successfully read from disk: ", font->GetNbID());
      MarkReady(*font, std::move(path));
      // A font of an earlier catalogue must not take the place of the current one.
      if (const auto repo = FontRepo::GetInstance(); !repo->FindFont(font->GetKey())) repo->InsertFont(font);
      SendFontAdded(font, callbacks);
      return true;
    }
  }

  // During termination, reads and insertions fail with nothing wrong in the file.
  if (IsVLBackgroundTerminated()) return false;
  utils::RemoveFile(path);
  cache->EraseIfMissing(font->GetNbID());
  // With retries left the callbacks hear nothing here, and the false answer leaves the next step
  // to the caller.
  if (font->GetRetryCount() == 0) GiveUp(font, callbacks);
  return false;
}

// Without a cache there is no count to take down, but the file lock must be let go all the same.
void FontLoader::EndDownload(Font& font) const {
  if (CacheManager* cache = mManager.Caches().InUse()) cache->RemoveFontCount(DownloadName(font.GetKey()));
  font.DestroyFileLock();
}

void FontLoader::SendCancelled(const DownloadRequest& request) {
  if (!request.isExplicitRequest || mManager.IsShutDown()) return;
  {
    // The flag is tested and the request queued under one lock. Otherwise a release could empty
    // the list in between and leave this request waiting with nobody to send it.
    const std::scoped_lock lock(mCancelledMutex);
    if (mHoldingCancellations) return mCancelled.push_back(request);
  }
  mManager.Notifier().SendFontRequestCallBacks(request.callbacks, request.font, Cancelled(request.font->GetFontName()),
                                               VLFontDictStatus::kFailed);
}

void FontLoader::HoldCancellations() {
  const std::scoped_lock lock(mCancelledMutex);
  mHoldingCancellations = true;
}

void FontLoader::ReleaseCancellations() {
  std::vector<DownloadRequest> waiting;
  {
    const std::scoped_lock lock(mCancelledMutex);
    mHoldingCancellations = false;
    waiting.swap(mCancelled);
  }
  // Each request goes through SendCancelled again, so if another restart begins to hold
  // cancellations meanwhile, the rest go back to waiting, and after a shutdown they are dropped.
  for (const DownloadRequest& request : waiting) SendCancelled(request);
}

void FontLoader::SendFontAdded(const FontPtr& font, const RequestCallbacks& callbacks) const {
  mManager.Notifier().SendFontRequestCallBacks(callbacks, font, {.text = "Font added:" + font->GetFontName()},
                                               VLFontDictStatus::kAdded);
}

void FontLoader::StoreSilently(const DownloadRequest& request, const Bytes& bytes, CacheManager& cache) {
  Font& font = *request.font;
  // Disk only and with an empty dictionary: no engine font is made during a pause. A failed write
  // is not reported here; the font is still recorded, and CompleteSilentFont finds the file
  // missing and reports that.
  if (cache.Insert(font.GetNbID(), {}, *bytes, request.isExplicitRequest, Levels::kDisk)) {
    VL_LOG(VL_DEBUG, "ReceivedFontFile : VLStatus is paused hence silently added to diskCache for nbID ",
           font.GetNbID());
  }
  EndDownload(font);
  // A resume that came while the file was written delivers or discards only the fonts that it finds kept, and this
  // one is not among them: it is completed now, as a font that arrived after the resume.
  if (!AddFontInsertedSilently(request)) CompleteSilentFont(request.font, request.callbacks, request.isExplicitRequest);
}

// The status is read under the lock, as the resume's walk reads it: a resume that comes later finds the font, to
// deliver or to discard it, and nobody else takes it.
bool FontLoader::AddFontInsertedSilently(const DownloadRequest& request) {
  {
    const std::scoped_lock lock(mSilentMutex);
    if (!IsPaused()) return false;
    // A font that arrives twice during a pause keeps one entry, and the later callbacks join the
    // earlier ones.
    const auto [entry, isNew] = mSilentFonts.try_emplace(request.font, request);
    if (!isNew) std::ranges::copy(request.callbacks, std::back_inserter(entry->second.callbacks));
  }
  VL_LOG(VL_INFO, "font ", request.font->GetFontName(), " has been added silently");
  return true;
}

// Hands out one font at a time, so that the lock is free while the font is completed. The empty
// node, which ends the caller's loop, means that no font is left or that the library is paused
// again; in the second case the remaining fonts stay for the next resume.
auto FontLoader::TakeSilentFont() -> SilentFonts::node_type {
  const std::scoped_lock lock(mSilentMutex);
  return mSilentFonts.empty() || IsPaused() ? SilentFonts::node_type() : mSilentFonts.extract(mSilentFonts.begin());
}

void FontLoader::HandleSilentlyInsertedFonts() {
  while (const auto entry = TakeSilentFont()) {
    CompleteSilentFont(entry.key(), entry.mapped().callbacks, entry.mapped().isExplicitRequest);
  }
}

void FontLoader::CompleteSilentFont(const FontPtr& font, const RequestCallbacks& callbacks, bool requested) {
  // GetFontFromDisk has already told the callbacks of a success, so only the failure is left to
  // report.
  if (GetFontFromDisk(font, callbacks, requested)) return;
  VL_LOG(VL_INFO, "HandleSilentlyInsertedFonts: font ", font->GetPostScriptName(),
         " could not be read from DiskCache hence notifying error");
  font->SetValid(false);
  mManager.Notifier().SendFontStyleUpdateCallBack({}, font, CreationFailure(font->GetPostScriptName()),
                                                  VLFontDictStatus::kFailed);
}

void FontLoader::DiscardSilentlyInsertedFonts() {
  // Declared before the lock and so destroyed after it: the fonts and callbacks are released with
  // the mutex free.
  SilentFonts discarded;
  const std::scoped_lock lock(mSilentMutex);
  discarded.swap(mSilentFonts);
}

}  // namespace vl
