#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "catalogue/font.h"
#include "runtime/guarded.h"

namespace vl {

class FontManager;
class FontMapTables;

/// Fonts by PostScript name. The families catalogue enters all of its fonts; with the font-map tables a font is made
/// when it is first asked for. Any thread. A lookup answers null when it finds nothing.
class FontLookup {
 public:
  explicit FontLookup(const FontManager& manager) : mManager(manager) {}

  /// The first font of a name keeps it, and is the answer.
  FontPtr AddFont(std::string postScriptName, const FontPtr& font);
  /// Makes room for this many fonts in all.
  void Reserve(std::size_t fonts);
  /// The first name of a prefix keeps it.
  void AddVariationPrefix(const std::string& prefix, const std::string& postScriptName);
  /// Forgets the fonts and the prefixes.
  void Clear();
  std::size_t CountFonts() const;

  void SetTables(std::shared_ptr<const FontMapTables> tables) { mTables.Set(std::move(tables)); }
  bool HasTables() const { return mTables.Get() != nullptr; }

  FontPtr GetFontFromUseFontsRepo(const std::string& postScriptName);
  /// By cache key, in the tables only.
  FontPtr GetFontFromNbInfoMap(const std::string& key);
  /// The variable font that has an instance of this name, such as "FooVariable-Bold".
  FontPtr GetVariableFont(const std::string& instanceName);

 private:
  FontPtr CreateFromTables(const std::string& postScriptName);

  const FontManager& mManager;
  Guarded<std::shared_ptr<const FontMapTables>> mTables;

  mutable std::mutex mMutex;
  std::unordered_map<std::string, FontPtr> mPostScriptNameFontMap;
  std::unordered_map<std::string, std::string> mNameOfPrefix;
};

}  // namespace vl
