#include "runtime/sync_folders.h"

#include <chrono>
#include <mutex>
#include <unordered_map>

#include "catalogue/font.h"
#include "os/file_system.h"
#include "storage/cache_layout.h"
#include "storage/engine_fonts.h"
#include "storage/utils.h"
#include "zut/font_engine.h"

namespace vl {
namespace {

/// What a file held when it was last read, so that a file is read once and not at every catalogue. A verdict counts
/// only for a file that had not changed for a while when it was made: one changed within the same tick of the file
/// system's clock would show the same time.
class Verdicts {
 public:
  std::optional<bool> Find(const std::string& path, const os::FileInfo& file, const std::string& fontId) const {
    const std::scoped_lock lock(mMutex);
    const auto found = mVerdicts.find(path);
    if (found == mVerdicts.end() || !found->second.IsAbout(file, fontId)) return std::nullopt;
    return found->second.isTheFont;
  }

  void Store(const std::string& path, const os::FileInfo& file, const std::string& fontId, bool isTheFont) {
    // The file system's own clock, not the injected one: it is compared with the file's time.
    const auto now = std::chrono::system_clock::now();
    const std::scoped_lock lock(mMutex);
    if (now - file.modified < kSettled) {
      mVerdicts.erase(path);
    } else {
      mVerdicts.insert_or_assign(path, Verdict{file.size, file.modified, fontId, isTheFont});
    }
  }

 private:
  static constexpr std::chrono::seconds kSettled{2};

  struct Verdict {
    std::uint64_t size;
    os::WallTimePoint modified;
    std::string fontId;
    bool isTheFont;

    bool IsAbout(const os::FileInfo& file, const std::string& id) const {
      return size == file.size && modified == file.modified && fontId == id;
    }
  };

  mutable std::mutex mMutex;
  std::unordered_map<std::string, Verdict> mVerdicts;
};

Verdicts& KnownFiles() {
  static Verdicts verdicts;
  return verdicts;
}

bool EngineReadsAsFont(const std::string& path, const std::string& fontId) {
  if (!GetSVFontDictProcs()) return true;  // Nobody to ask: the size alone decides.
  const auto bytes = os::ReadFile(path, kLargestFontFile);
  if (!bytes || bytes->empty()) return false;
  const SVBaseRef dictionary =
      CreateSharvelFontDict(std::make_shared<MemDataStoreMap>(), "", std::make_shared<const std::string>(*bytes));
  if (!dictionary || !SVFontDictIsUsable(dictionary)) return false;
  return SVFontDictGetNimbraDesktopIdentifier(dictionary).value_or(fontId) == fontId;
}

bool HoldsFont(const std::string& path, const os::FileInfo& file, const Font& font) {
  const std::uint64_t statedSize = font.GetFontFileSize();
  if (file.size == 0 || file.size > kLargestFontFile || (statedSize != 0 && file.size != statedSize)) return false;
  const std::string fontId = font.GetNbID();
  if (const auto known = KnownFiles().Find(path, file, fontId)) return *known;
  const bool isTheFont = EngineReadsAsFont(path, fontId);
  KnownFiles().Store(path, file, fontId, isTheFont);
  return isTheFont;
}

}  // namespace

SyncedFile FindSyncedFile(const Font& font) {
  const std::string& key = font.GetKey();
  if (key.empty()) return SyncedFile::kNone;
  const std::string bareKey = key.substr(1);
  // Without its dot, the key "..." would name the folder above.
  const bool bareIsAName = bareKey != "..";
  SyncedFile found = SyncedFile::kNone;
  for (const std::string& folder : {GetWendleSystemFontsDir(), GetWendlePseudoFontsDir()}) {
    for (const std::string* name : {&key, &bareKey}) {
      if (name == &bareKey && !bareIsAName) continue;
      const std::string path = folder + *name;
      const auto file = os::Inspect(path);
      if (!file || file->isDirectory) continue;
      if (HoldsFont(path, *file, font)) return SyncedFile::kFont;
      found = SyncedFile::kNotTheFont;
    }
  }
  return found;
}

std::optional<std::unordered_set<std::string>> ListWendleFontKeys() {
  std::unordered_set<std::string> keys;
  for (const std::string& folder : {GetWendleSystemFontsDir(), GetWendlePseudoFontsDir()}) {
    const auto names = utils::FetchFilesInDirectory(folder);
    if (!names) return std::nullopt;
    for (const std::string& name : *names) keys.insert(KeyOfFileName(name));
  }
  return keys;
}

}  // namespace vl
