#pragma once

#include "storage/cache_layout.h"
#include "storage/cache_manager.h"

namespace vl {

/// Tells the caches of the font files that earlier runs and other processes have left in their folders, and removes
/// the lock files that nobody holds. Either cache may be null. Gives up when the library terminates.
void InitialUpdateCacheUtil(const CacheLayout& folders, CacheManager* cloudFonts, CacheManager* usedFonts);

}  // namespace vl
