#pragma once

#include "catalogue/client_notifier.h"
#include "catalogue/font.h"

namespace vl {

/// Display fonts are fetched ahead only while the cache counts no more fonts than this.
inline constexpr std::size_t kDisplayFontLimit = 200;

struct DownloadRequest {
  FontPtr font;
  RequestCallbacks callbacks;
  VLTaskPriority priority = VLTaskPriority::kNormal;
  /// The library fetches a display font ahead. When the request ends, the next such font is asked for.
  bool isDisplayFont = false;
  /// A caller waits for the font, so the request does not give way when the cache is full.
  bool isExplicitRequest = true;
  /// Does not look at the cache.
  bool forceDownload = false;
};

}  // namespace vl
