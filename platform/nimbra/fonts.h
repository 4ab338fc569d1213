#pragma once

#include <cstdint>
#include <string>
#include <vector>

/// What the stand-in service has on offer.
namespace nimbra {

/// No font on offer is longer; a longer file counts as none.
inline constexpr std::uint64_t kLargestFontFile = std::uint64_t{256} << 20;

struct OfferedFont {
  std::string id;  ///< Such as "nb-a1-v1". The part between the hyphens is unique.
  std::string familyName;
  std::string styleName;
  std::string postScriptName;
  std::string variationPrefix;  ///< How the names of a variable font's instances begin; empty for other fonts.
  std::string language = "en";
  std::vector<std::string> tags;
  std::string file;
  std::uint32_t fileSize = 0;
  std::string publishedAt;  ///< Local time, as "2026-03-05T09:07:41".
};

/// The folders of the font packages that the service offers unless told otherwise.
std::vector<std::string> PackagedFontFolders();

/// Describes the OpenType and TrueType fonts among the files, and in and below the folders. Files that are no fonts
/// and repeated PostScript names are left out. A font's id depends on its PostScript name alone.
std::vector<OfferedFont> ReadFonts(const std::vector<std::string>& paths = PackagedFontFolders());

/// Families "Family 1", "Family 2" and so on, with the styles "Regular", "Bold", "Italic", "Bold Italic", "Style 5"
/// and so on. The fonts have the ids "nb-a1-v1", "nb-a2-v1"..., names such as "Family1-Bold", and all share one file.
std::vector<OfferedFont> GenerateFonts(int families, int stylesPerFamily, const std::string& file);

}  // namespace nimbra
