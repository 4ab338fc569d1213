#pragma once

#include <string>

#include "storage/cache_layout.h"
#include "velloc/init_params.h"

namespace vl {

/// The client's parameters and what follows from them. Each initialisation makes a new one; none ever changes.
struct Configuration {
  bool HasMode(std::uint32_t bit) const { return (params.cacheModeBits & bit) != 0; }
  bool IsJapanese() const { return params.language == VLLanguage::kJapanese; }

  std::string SchemaVersion() const { return HasMode(cache_mode::kCloudFonts) ? "1.1.0" : "2.0.0"; }
  std::string Locale() const { return IsJapanese() ? "ja_JP" : "en_US"; }
  std::string CatalogKind() const { return params.allFontsCatalog ? "all" : IsJapanese() ? "japanese" : "default"; }

  InitParams params;
  CacheLayout folders;
};

}  // namespace vl
