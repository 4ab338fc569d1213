#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Where everything lies. Folder paths end in "/". Every process of one user works in the same tree:
//
//   Orvik/velloc/common/.1/.<hash of the user>/   the cache folder, with the logs
//     .f/  .a/                                    font files, each named by its key; pinned ones in .p/
//     .m/                                         metadata: .md, use records, font maps
//       .<schema>/.<locale>/                      the catalogue
namespace vl {

/// A `File` is locked through its path with this suffix.
inline constexpr std::string_view kLockSuffix = ".tmp";
/// Whoever downloads a file holds the lock on its path with this suffix.
inline constexpr std::string_view kDownloadSuffix = ".dtmp";

inline std::string DownloadName(std::string name) { return name.append(kDownloadSuffix); }

/// No font that the service offers is longer; a longer file in a fonts folder is damaged.
inline constexpr std::uint64_t kLargestFontFile = std::uint64_t{256} << 20;

std::string GetVellocDataDir();

/// The sync service's folders, which the library only reads.
std::string GetWendleSystemFontsDir();
std::string GetWendlePseudoFontsDir();

/// Answers the user's cache folder, and removes those of all other users. A user without "@" gets the common folder,
/// and then nothing is removed. The folders are created first, as with `utils::CreateSubDirectories`, so that nothing
/// outside the data folder is removed; what stood in their way is added to `setAside`.
std::string UpdateCacheDirectory(const std::string& userID, std::vector<std::string>& setAside);

/// The folders of one cache. One that the cache mode does not use is empty.
struct CacheLayout {
  CacheLayout() = default;
  CacheLayout(std::string cacheFolder, std::uint32_t cacheModeBits);

  /// The folder that new font files are looked for in.
  const std::string& GetFontsCacheDir() const;

  /// Creates the folders. False when one of them is still missing.
  bool EnsureCacheDirsPresent() const;

  std::string root;
  std::string metadata;
  std::string cloudFonts;
  std::string activatedFonts;
  std::string browsedFonts;
};

}  // namespace vl
