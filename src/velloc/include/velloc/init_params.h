#pragma once

#include <cstdint>
#include <string>

#include "velloc/font_types.h"

namespace vl {

/// The bits of `InitParams::cacheModeBits`. Of several, the first of these three chooses the cache.
namespace cache_mode {
inline constexpr std::uint32_t kCloudFonts = 1;    ///< The families catalogue, for browsing.
inline constexpr std::uint32_t kBrowsedFonts = 4;  ///< A bare disk cache, and no catalogue.
inline constexpr std::uint32_t kUsedFonts = 2;     ///< Lookup by PostScript name only; uses are reported.
}  // namespace cache_mode

struct InitParams {
  /// Names the client in the cache's files, so it must be a valid file name and the same at every start.
  std::string trackingID;
  /// What stands before its "@" chooses the cache folder.
  std::string userID;
  /// While it is empty, the service is not asked for the catalogue.
  std::string accessToken;
  std::string proxyUserName;
  std::string proxyPassword;
  bool stage = false;

  /// Only a proposal, which the library does not take up: the cache lies in its own data folder.
  std::string cacheFolder;
  /// In bytes. 0 stands for 200 MB of memory and 1 GB of disk, which is also the most that the disk cache gets.
  std::uint64_t memCacheSize = 0;
  std::uint64_t diskCacheSize = 0;

  /// Registered only together with a status callback.
  VLFontSetCallback fontSetCallback;
  VLFontFamilyCallback familyCallback;
  VLFontCallback fontCallback;
  VLStatusCallback statusCallback;

  VLLanguage language = VLLanguage::kDefault;
  /// Asks for the families of every language, and has sets group them by language.
  bool allFontsCatalog = false;
  bool ownLanguageFirst = true;
  /// False leaves Japanese families out, unless `language` is Japanese.
  bool keepOtherLanguages = true;
  std::uint32_t cacheModeBits = cache_mode::kCloudFonts;

  /// Sent with every request for download details. Also the default of `applicationID`.
  std::string serviceString;
  /// Both go into the reports of used fonts.
  std::string applicationID;
  std::string applicationVersion;
  std::uint64_t serviceTimeoutMs = 0;
  /// Unless it is 0, a user without the full entitlement is first granted a subscription.
  std::uint32_t cdnMode = 0;
};

}  // namespace vl
