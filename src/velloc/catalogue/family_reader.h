#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "catalogue/configuration.h"
#include "catalogue/font_lookup.h"
#include "catalogue/font_repo.h"
#include "nimbra/json.h"
#include "runtime/sync_folders.h"

namespace vl {

/// Whether a "public_at" time, which is read as local time, lies no more than 31 days back.
bool IsRecentlyPublished(std::string_view text);

/// Turns the family objects of one catalogue into families and fonts of the repository. A font that the repository
/// holds already is brought up to date, so that the handles on it stay good. One thread.
class FamilyReader {
 public:
  /// Lists the cache's and the sync service's folders, once for the whole catalogue.
  FamilyReader(const Configuration& config, FontRepo& repo, FontLookup& lookup);

  /// What cannot be read is left out and reported as an error that is not fatal.
  void CreateFontFamilyFromJson(plexar::serialize::JsonView value);
  /// The families made so far, also those that lost fonts. None tells a text that is no catalogue.
  std::size_t FamiliesRead() const { return mFamiliesRead; }
  /// The families and fonts left out so far, because they could not be read.
  std::size_t EntriesLeftOut() const { return mEntriesLeftOut; }

  /// Whether the font's file lay in one of the cache's folders.
  bool IsCached(const Font& font) const { return IsCached(font.GetKey()); }

  using JsonView = plexar::serialize::JsonView;

  /// The members of a font object that more than one step reads. Texts are empty when they are no strings.
  struct FontMembers {
    JsonView sync;  ///< "font"."sync"
    std::string_view id;
    std::string_view postScriptName;
  };

 private:
  /// Throws for a value that is neither an object nor null.
  static FontMembers MembersOf(JsonView value);

  void ReadFamily(JsonView value);
  /// Without the members that the caller knows, it looks them up.
  FontPtr CreateFontFromJson(JsonView value, const FontMembers* known, bool isDisplayFont);
  FontPtr HeldFont(const std::string& id, const std::string& key, const std::string& familyName) const;
  FontFamilyPtr FamilyOf(const Font& font, FamilyRecord record, bool keep);
  void Complete(const FontPtr& font, JsonView value, const FontMembers& members, bool recentlyAdded);
  bool IsCached(const std::string& key) const;
  /// Empty when the file lies in none of the cache's folders.
  std::string CachedPath(const std::string& key) const;

  const Configuration& mConfig;
  FontRepo& mRepo;
  FontLookup& mLookup;
  static bool Holds(const std::optional<std::unordered_set<std::string>>& names, const std::string& folder,
                    const std::string& key);

  /// None where the folder could not be listed.
  const std::optional<std::unordered_set<std::string>> mCloudFiles;
  const std::optional<std::unordered_set<std::string>> mActivatedFiles;
  const std::optional<std::unordered_set<std::string>> mSyncedKeys;
  std::size_t mFamiliesRead = 0;
  std::size_t mEntriesLeftOut = 0;
};

}  // namespace vl
