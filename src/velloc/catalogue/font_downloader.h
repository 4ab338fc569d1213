#pragma once

#include <mutex>

#include "catalogue/download_request.h"

namespace vl {

class FontManager;

/// Decides whether and when a font's file is fetched. Any thread.
class FontDownloader {
 public:
  explicit FontDownloader(FontManager& manager) : mManager(manager) {}

  /// A caller's request: from the disk cache at once if the mode allows it, else from the service.
  void Fetch(const FontPtr& font, VLFontCallback callback, VLFontOperationMode mode, VLTaskPriority priority);

  /// Posts the download. The request is dropped without an answer for a font that was given up, while a fatal error
  /// stands, and once downloads are stopped unless it is explicit.
  void ScheduleFontDownloadTask(const DownloadRequest& request);

  /// Asks for the display fonts of the next families that lack theirs. Each one that arrives asks for one more.
  void IncrementalDownloadDisplayFonts(std::size_t blockSize);
  /// Starts again from the first family.
  void RewindDisplayFonts(const std::unique_lock<std::mutex>& /*managerLock*/) { mDisplayFontCursor = 0; }

  /// Ends the fetching of display fonts for good.
  void SetDownloadStopped();
  bool IsDownloadAllowed() const;

 private:
  bool MayDownload(const DownloadRequest& request) const;
  FontFamilyPtr NextFamily();

  FontManager& mManager;

  // Under the font manager's lock.
  std::size_t mDisplayFontCursor = 0;
  bool mDownloadStopped = false;
};

}  // namespace vl
