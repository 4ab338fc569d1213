#include "storage/cache_layout.h"

#include "os/process.h"
#include "runtime/log.h"
#include "storage/utils.h"
#include "velloc/init_params.h"

namespace vl {
namespace {

constexpr std::string_view kLogComponent = "VLFontManager";

std::uint64_t Fnv1a(std::string_view bytes) {
  constexpr std::uint64_t kOffsetBasis = 14695981039346656037u;
  constexpr std::uint64_t kPrime = 1099511628211u;
  std::uint64_t hash = kOffsetBasis;
  for (const unsigned char byte : bytes) hash = (hash ^ byte) * kPrime;
  return hash;
}

std::string MakerFolder() { return os::RoamingFolder() + "/Orvik/"; }

}  // namespace

std::string GetVellocDataDir() { return MakerFolder() + "velloc/"; }

std::string GetWendleSystemFontsDir() { return MakerFolder() + "Mirrant/plugins/wendle/r/"; }

std::string GetWendlePseudoFontsDir() { return MakerFolder() + "Mirrant/plugins/wendle/w/"; }

std::string UpdateCacheDirectory(const std::string& userID, std::vector<std::string>& setAside) {
  std::string common = GetVellocDataDir() + "common/.1/";
  utils::CreateSubDirectories(common, &setAside);
  const std::size_t at = userID.find('@');
  if (at == std::string::npos) {
    VL_LOG(VL_WARN, "Not using user-specific cache directory; using: ", common);
    return common;
  }
  const std::string userPart = "." + std::to_string(Fnv1a(userID.substr(0, at)));
  // Through a link in the chain the loop would remove the folders of someone else.
  if (utils::IsInsideDataFolder(common)) {
    for (const std::string& name : utils::FetchFilesInDirectory(common).value_or(std::vector<std::string>())) {
      if (name != userPart && name != ".DS_Store") utils::RemoveDirectory(common + name);
    }
  }
  std::string folder = common + userPart + "/";
  utils::CreateSubDirectories(folder, &setAside);
  VL_LOG(VL_INFO, "Cache directory set to: ", folder);
  return folder;
}

CacheLayout::CacheLayout(std::string cacheFolder, std::uint32_t cacheModeBits) : root(std::move(cacheFolder)) {
  using namespace cache_mode;
  if (cacheModeBits & (kCloudFonts | kUsedFonts | kBrowsedFonts)) metadata = root + ".m/";
  if (cacheModeBits & kCloudFonts) cloudFonts = root + ".f/";
  if (cacheModeBits & kUsedFonts) activatedFonts = root + ".a/";
  if (cacheModeBits & kBrowsedFonts) browsedFonts = root + ".a/";
}

const std::string& CacheLayout::GetFontsCacheDir() const {
  for (const std::string* folder : {&activatedFonts, &cloudFonts, &browsedFonts}) {
    if (!folder->empty()) return *folder;
  }
  return root;
}

bool CacheLayout::EnsureCacheDirsPresent() const {
  bool present = true;
  for (const std::string* folder : {&cloudFonts, &activatedFonts, &browsedFonts}) {
    if (folder->empty()) continue;
    VL_LOG(VL_TRACE,
           folder == &activatedFonts ? "EnsureCacheDirsPresent called with actiavted fonts cache dir path: "
                                     : "EnsureCacheDirsPresent called with cache dir path: ",
           root);
    present &= !utils::CreateSubDirectories(*folder);
    present &= !utils::CreateSubDirectories(metadata);
  }
  return present;
}

}  // namespace vl
