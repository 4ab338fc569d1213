#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <vector>

#include "folvane/fonts/font.h"
#include "folvane/object/unknown.h"

/// Carries an `IFontMenuPrefs`, and broadcasts itself on the preferences under `IFontMenuPrefs::kIID`.
inline constexpr ClassID kSetFontMenuPrefsCmdBoss{0xCA4F};

/// Carries an `IFavoriteFonts`, and broadcasts itself on the preferences under `IFavoriteFonts::kIID`.
inline constexpr ClassID kSetFavoriteFontsCmdBoss{0xCA4E};

enum class PreviewSize : std::int32_t { kSmall, kMedium, kLarge };

struct FontMenuValues {
  /// As the sample text, it stands for the default sample of each font's script.
  static constexpr const char* kDefaultSample = "Sample";

  bool preview = true;
  PreviewSize previewSize = PreviewSize::kMedium;
  KvString sampleText = kDefaultSample;
  bool searchEntireName = true;  ///< Otherwise typing completes the name of a family.
  std::int32_t recentFontsShown = 5;
  std::vector<KvString> recentFonts;  ///< PostScript names, the latest first.

  bool operator==(const FontMenuValues&) const = default;
};

/// On the session preferences and on `SetFontMenuPrefsCmd`.
class IFontMenuPrefs : public IKvUnknown {
 public:
  static constexpr KvIID kIID{0x2B7};

  virtual const FontMenuValues& Get() const = 0;

  /// For the command's own instance.
  virtual void Set(FontMenuValues values) = 0;

  /// A short text that fonts of the script can show.
  virtual KvString GetDefaultSampleText(FontScript script) const = 0;

  const KvString& GetSampleText() const { return Get().sampleText; }
};

/// The session's values; the defaults without a session. Valid until the next change.
const FontMenuValues& GetFontMenuPrefs();

/// Processes a `SetFontMenuPrefsCmd` that carries the session's values after `change`.
///
///   ChangeFontMenuPrefs([](FontMenuValues& values) { values.previewSize = PreviewSize::kLarge; });
void ChangeFontMenuPrefs(const std::function<void(FontMenuValues&)>& change);

/// Puts the font first among the recent ones, in the place of any other of its family.
void AddRecentFont(const IKvFont& font);

/// Two families of one name and different types are separate favourites.
struct FavoriteFont {
  static FavoriteFont Of(const IFontFamily& family) {
    return {family.GetName(), family.GetDefaultFace()->GetInfo().type};
  }

  KvString family;
  IKvFont::Type type{};

  auto operator<=>(const FavoriteFont&) const = default;
};

/// The starred installed families. On the session preferences and on its command.
class IFavoriteFonts : public IKvUnknown {
 public:
  static constexpr KvIID kIID{0xCA37};

  virtual const std::set<FavoriteFont>& Get() const = 0;

  /// For the command's own instance.
  virtual void Set(std::set<FavoriteFont> favorites) = 0;

  bool HasFavorites() const { return !Get().empty(); }
  bool IsFavorite(const IFontFamily& family) const { return Get().contains(FavoriteFont::Of(family)); }
};

/// Processes the favourites command with the session's favourites, the family added or removed.
void SetFavoriteFont(const IFontFamily& family, bool favorite);

/// The font that the similar-fonts filters compare with. On the session; not stored.
class ISimilarToFontData : public IKvUnknown {
 public:
  static constexpr KvIID kIID{0x6919};

  virtual const KvString& GetFontName() const = 0;
  virtual void SetFontName(KvString name) = 0;
};

/// An `IBoolData` among the utilities: the font popup is to use its narrow layout, without previews.
inline constexpr KvIID kAlternateLayoutIID{0x1645C};

bool IsAlternateLayout();
