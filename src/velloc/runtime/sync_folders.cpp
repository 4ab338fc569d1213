#include "runtime/sync_folders.h"

#include "storage/cache_layout.h"
#include "storage/utils.h"

namespace vl {

bool IsFontInWendleFolders(const std::string& key) {
  if (key.empty()) return false;
  const std::string bareKey = key.substr(1);
  // Without its dot, the key "..." would name the folder above.
  const bool bareIsAName = bareKey != "..";
  for (const std::string& folder : {GetWendleSystemFontsDir(), GetWendlePseudoFontsDir()}) {
    if (utils::FileExists(folder + key) || (bareIsAName && utils::FileExists(folder + bareKey))) return true;
  }
  return false;
}

std::unordered_set<std::string> ListWendleFontKeys() {
  std::unordered_set<std::string> keys;
  for (const std::string& folder : {GetWendleSystemFontsDir(), GetWendlePseudoFontsDir()}) {
    for (const std::string& name : utils::FetchFilesInDirectory(folder)) keys.insert(KeyOfFileName(name));
  }
  return keys;
}

}  // namespace vl
