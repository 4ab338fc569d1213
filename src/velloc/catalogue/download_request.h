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
  /// False when the library fetches a display font ahead. Such a request gives way when the cache is full.
  bool isExplicitRequest = true;
  /// Does not look at the cache.
  bool forceDownload = false;
};

}  // namespace vl
