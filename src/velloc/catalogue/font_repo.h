#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "catalogue/font_family.h"

namespace vl {

/// The families and fonts of the current catalogue. It only grows, until a new catalogue replaces it whole.
/// Any thread. A lookup answers null when it finds nothing.
class FontRepo {
 public:
  /// Creates an empty repository when there is none.
  static std::shared_ptr<FontRepo> GetInstance();
  /// Whoever holds the old repository, or one of its fonts, keeps it.
  static void DeleteInstance();

  /// Makes room for this many families and fonts in all.
  void Reserve(std::size_t families, std::size_t fonts);
  /// Under its family name, in the place of an earlier family of that name.
  void Insert(const FontFamilyPtr& family);
  FontFamilyPtr GetFamily(const std::string& familyName) const;
  std::vector<FontFamilyPtr> GetFamiliesOfSlug(const std::string& slug) const;
  /// In the order of their first insertion.
  std::vector<FontFamilyPtr> GetFamilies() const;
  FontFamilyPtr GetFamilyAt(std::size_t position) const;
  std::size_t GetFamilyCount() const;

  /// Under its key, in the place of an earlier font of that key.
  void InsertFont(const FontPtr& font);
  /// The key's leading dot may be missing. A font that only the lookup maps know is made on the way.
  FontPtr GetFont(const std::string& key) const;
  /// Looks at the fonts that were inserted, and no further.
  FontPtr FindFont(const std::string& key) const;
  /// The font of the id's key, or else a new one.
  FontPtr GetOrAddFont(const std::string& fontId, const std::string& postScriptName, std::uint64_t fileSize);

 private:
  mutable std::mutex mFamilyLock;
  std::vector<FontFamilyPtr> mFamilies;
  std::unordered_map<std::string, std::size_t> mPositionByName;
  std::unordered_multimap<std::string, FontFamilyPtr> mFamiliesBySlug;

  mutable std::mutex mFontLock;
  std::unordered_map<std::string, FontPtr> mFonts;
};

}  // namespace vl
