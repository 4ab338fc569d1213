/*
 * Answers fonts by PostScript name from a map, and makes a font from the font-map tables when the
 * map lacks it. Lookups by key or by variable instance first find a PostScript name and then take
 * the same path. One mutex guards both maps but is not held while a font is made, so two threads
 * can make the same font and AddFont decides which one stays.
 */
#include "catalogue/font_lookup.h"

#include <algorithm>

#include "catalogue/font_manager.h"
#include "catalogue/font_map_tables.h"
#include "catalogue/font_repo.h"
#include "runtime/log.h"
#include "runtime/sync_folders.h"
#include "storage/utils.h"

namespace vl {
namespace {

constexpr std::string_view kLogComponent = "VLFontManager";

// "FooVariable-Bold" gives "FooVariable"; a name that starts with another character gives an empty
// prefix. The ranges are spelled out so that the locale has no say.
std::string GetAlphanumericPrefix(const std::string& name) {
  const auto isAlphanumeric = [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  };
  return {name.begin(), std::ranges::find_if_not(name, isAlphanumeric)};
}

}  // namespace

FontPtr FontLookup::AddFont(std::string postScriptName, const FontPtr& font) {
  const std::scoped_lock lock(mMutex);
  // An existing entry is left untouched and returned, so callers must go on with the answer, not
  // with the font they passed in.
  return mPostScriptNameFontMap.try_emplace(std::move(postScriptName), font).first->second;
}

void FontLookup::Reserve(std::size_t fonts) {
  const std::scoped_lock lock(mMutex);
  mPostScriptNameFontMap.reserve(fonts);
}

void FontLookup::AddVariationPrefix(const std::string& prefix, const std::string& postScriptName) {
  const std::scoped_lock lock(mMutex);
  mNameOfPrefix.try_emplace(prefix, postScriptName);
}

// The tables stay, so with them a forgotten font can be made anew.
void FontLookup::Clear() {
  const std::scoped_lock lock(mMutex);
  mPostScriptNameFontMap.clear();
  mNameOfPrefix.clear();
}

std::size_t FontLookup::CountFonts() const {
  const std::scoped_lock lock(mMutex);
  return mPostScriptNameFontMap.size();
}

FontPtr FontLookup::GetFontFromUseFontsRepo(const std::string& postScriptName) {
  {
    const std::scoped_lock lock(mMutex);
    const auto known = mPostScriptNameFontMap.find(postScriptName);
    if (known != mPostScriptNameFontMap.end()) return known->second;
  }
  // Called with the mutex released, because AddFont locks it again and it is not recursive.
  return CreateFromTables(postScriptName);
}

FontPtr FontLookup::CreateFromTables(const std::string& postScriptName) {
  // This shared pointer keeps the tables alive while the entry is read, even if SetTables replaces
  // them meanwhile.
  const auto tables = mTables.Get();
  const auto entry = tables ? tables->FindByPostScriptName(postScriptName) : std::nullopt;
  if (!entry) return nullptr;
  auto font = std::make_shared<Font>(
      std::string(entry->fontId),
      FontRecord{.postScriptName = postScriptName, .fileSize = entry->fileSize, .variableFont = entry->isVariable});
  if (font->GetKey().empty()) {
    VL_LOG(VL_ERROR, "FontManager::GetFontFromUseFontsRepo:: fontId is empty");
    return font;
  }
  // Only the path is noted; the font does not become ready until its bytes are loaded.
  if (std::string path = mManager.Config()->folders.activatedFonts + font->GetKey(); utils::FileExists(path)) {
    font->SetFontFilePath(std::move(path));
  }
  if (IsFontInWendleFolders(*font)) font->StoreSyncStatus(VLFontSyncStatus::kSynced);

  // Another thread may have made the same font meanwhile. Its font is the answer, so that callers by name and by key
  // hold one object, whatever notifications reach.
  font = AddFont(postScriptName, font);
  FontRepo::GetInstance()->InsertFont(font);
  return font;
}

FontPtr FontLookup::GetFontFromNbInfoMap(const std::string& key) {
  const auto tables = mTables.Get();
  const auto name = tables ? tables->FindPostScriptNameOfKey(key) : std::nullopt;
  return name ? GetFontFromUseFontsRepo(std::string(*name)) : nullptr;
}

FontPtr FontLookup::GetVariableFont(const std::string& instanceName) {
  std::string name;
  {
    const std::scoped_lock lock(mMutex);
    const auto known = mNameOfPrefix.find(GetAlphanumericPrefix(instanceName));
    if (known == mNameOfPrefix.end()) return nullptr;
    // Copied, since Clear may destroy the entry once the lock is gone.
    name = known->second;
  }
  return GetFontFromUseFontsRepo(name);
}

}  // namespace vl
