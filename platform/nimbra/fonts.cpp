/*
 * Turns font files, or a pair of counts, into a list of OfferedFont records. ReadFonts gathers
 * paths into a sorted set, has FreeType open each file in turn and keeps the first font of each
 * PostScript name. Tags come from the family name, the OS/2 table and the measured outlines of a
 * few characters, with numbers graded in three steps. GenerateFonts opens no font and derives
 * names, ids and tags from running numbers. Nothing is kept between calls: the FreeType library
 * lives for one ReadFonts call, and a face for one Describe call.
 */
#include "nimbra/fonts.h"

#include <fmt/core.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>
#include <set>
#include <tuple>

#include "nimbra/fingerprint.h"
#include "os/file_system.h"

namespace nimbra {
namespace {

/// The tags of one group, in the order in which the service ranks them.
constexpr std::array kClassTags{"cl:ss", "cl:se", "cl:sl", "cl:sc", "cl:bl", "cl:ms", "cl:hm", "cl:de"};
using Scale = std::array<const char*, 3>;
// Each scale runs from low to high, because Grade picks the tag by its position.
constexpr Scale kWeightTags{"wt:l", "wt:r", "wt:h"};
constexpr Scale kWidthTags{"wd:c", "wd:r", "wd:e"};
constexpr Scale kXHeightTags{"xh:l", "xh:r", "xh:h"};
constexpr Scale kContrastTags{"ct:l", "ct:r", "ct:h"};

// Both ends belong to the range.
struct Range {
  double low, high;
};
constexpr Range kRegularWeight{400, 500};
constexpr Range kRegularWidth{5, 5};
constexpr Range kRegularXHeight{0.66, 0.74};  // Of the capitals' height.
constexpr Range kRegularContrast{4, 6};       // PANOSE: low to medium.

// With the regular weight of 400 to 500, a weight of 300 gives "wt:l", 500 still gives "wt:r" and
// 700 gives "wt:h".
const char* Grade(double value, Range regular, const Scale& tags) {
  return tags[value < regular.low ? 0 : value <= regular.high ? 1 : 2];
}

std::string Lower(std::string text) {
  // Without the inner cast, a byte above 127 could reach tolower as a negative number, for which
  // its behaviour is undefined.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

/// In font units; all zero when the font lacks the character.
FT_Glyph_Metrics Measure(FT_Face face, char character) {
  // Index 0 means that the character is missing. Loading it anyway would measure the font's
  // placeholder glyph.
  const bool loaded = FT_Get_Char_Index(face, character) && !FT_Load_Char(face, character, FT_LOAD_NO_SCALE);
  // Returned as a copy, since a face has one glyph slot and the next load overwrites it.
  return loaded ? face->glyph->metrics : FT_Glyph_Metrics{};
}

/// Few fonts state their class, so the name decides first and the shape of the letters last.
const char* Classify(FT_Face face, const TT_OS2& os2) {
  const std::string name = Lower(face->family_name);
  // The first word found wins, so the order matters: "Sans Mono" counts as "mono", and "Sans
  // Serif" as "sans".
  constexpr std::pair<const char*, const char*> kTellingWords[] = {
      {"mono", "cl:ms"},  {"code", "cl:ms"}, {"slab", "cl:sl"}, {"script", "cl:sc"},  {"fraktur", "cl:bl"},
      {"comic", "cl:hm"}, {"hand", "cl:hm"}, {"sans", "cl:ss"}, {"display", "cl:de"}, {"serif", "cl:se"}};
  if (FT_IS_FIXED_WIDTH(face)) return "cl:ms";
  for (const auto& [word, tag] : kTellingWords) {
    if (name.find(word) != std::string::npos) return tag;
  }
  constexpr int kOrnamentalClass = 9, kScriptClass = 10;
  // The high byte holds the class and the low byte the subclass: 0x0A03 gives 10, a script.
  const int familyClass = os2.sFamilyClass >> 8;
  if (familyClass == kOrnamentalClass) return "cl:de";
  if (familyClass == kScriptClass) return "cl:sc";

  constexpr int kMostPointsOfPlainT = 12;
  // Called for its side effect: it loads the T into the glyph slot, whose outline the next line
  // reads. A T of two plain bars needs 8 points, and serifs add more.
  Measure(face, 'T');
  return face->glyph->outline.n_points > kMostPointsOfPlainT ? "cl:se" : "cl:ss";
}

std::vector<std::string> Tags(FT_Face face, const TT_OS2& os2) {
  constexpr int kPanoseContrast = 4;
  constexpr double kCapitalsOnlyXHeight = 0.95;
  // The floor of 1 prevents a division by zero when the font has no H.
  const double capitalHeight = std::max<FT_Pos>(Measure(face, 'H').height, 1);
  const double xHeight = Measure(face, 'x').height / capitalHeight;
  const FT_Glyph_Metrics nine = Measure(face, '9');
  // The bearing is the top of the nine above the baseline, so the difference is its depth below. A
  // nine 700 units high with its top at 500 hangs 200 below, over the limit of 100 in an em of
  // 1000 units.
  const bool figuresDescend = nine.height - nine.horiBearingY > face->units_per_EM / 10;
  return {Classify(face, os2),
          Grade(os2.usWeightClass, kRegularWeight, kWeightTags),
          Grade(os2.usWidthClass, kRegularWidth, kWidthTags),
          Grade(xHeight, kRegularXHeight, kXHeightTags),
          Grade(os2.panose[kPanoseContrast], kRegularContrast, kContrastTags),
          xHeight > kCapitalsOnlyXHeight ? "cp:co" : "cp:ul",
          figuresDescend ? "ns:lc" : "ns:uc"};
}

std::string LocalTimeText(os::WallTimePoint time) {
  const std::tm fields = os::ToLocalTime(time);
  std::array<char, 32> text;
  return {text.data(), std::strftime(text.data(), text.size(), "%Y-%m-%dT%H:%M:%S", &fields)};
}

std::optional<OfferedFont> Describe(FT_Library library, const std::string& file) {
  FT_Face face = nullptr;
  const auto info = os::Inspect(file);
  // Opening a pipe would wait for good.
  if (!info || !info->isRegularFile || FT_New_Face(library, file.c_str(), 0, &face)) return std::nullopt;
  // Closes the face on every return below. The face owns the names read from it, so the record has
  // to hold copies of them.
  const std::unique_ptr<FT_FaceRec, decltype(&FT_Done_Face)> owner(face, FT_Done_Face);

  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  const char* postScriptName = FT_Get_Postscript_Name(face);
  if (!os2 || !postScriptName || !face->family_name || !face->style_name) return std::nullopt;

  std::string prefix = FT_HAS_MULTIPLE_MASTERS(face) ? face->family_name : "";
  // PostScript names have no blanks, so the variable family "Fira Code" gets the prefix
  // "FiraCode".
  std::erase_if(prefix, [](unsigned char c) { return !std::isalnum(c); });
  return OfferedFont{.id = fmt::format("nb-a{:x}-v1", Fingerprint(postScriptName)),
                     .familyName = face->family_name,
                     .styleName = face->style_name,
                     .postScriptName = postScriptName,
                     .variationPrefix = prefix,
                     .language = FT_Get_Char_Index(face, U'あ') ? "ja" : "en",
                     .tags = Tags(face, *os2),
                     .file = file,
                     .fileSize = static_cast<std::uint32_t>(info->size),
                     .publishedAt = LocalTimeText(info->modified)};
}

void CollectFontFiles(const std::string& path, std::set<std::string>& files) {
  // A path that can't be listed is taken for a file and judged by its ending alone; Describe later
  // drops what is no font.
  if (const auto names = os::ListDirectory(path)) {
    for (const std::string& name : *names) CollectFontFiles(fmt::format("{}/{}", path, name), files);
  } else if (const std::string name = Lower(path); name.ends_with(".otf") || name.ends_with(".ttf")) {
    // The path goes in with its own case, as only the copy for the comparison was lowered. The set
    // absorbs a file reached through two overlapping paths.
    files.insert(path);
  }
}

}  // namespace

std::vector<std::string> PackagedFontFolders() {
  return {"/usr/share/fonts/opentype/cantarell", "/usr/share/fonts/opentype/comic-neue",
          "/usr/share/fonts/truetype/firacode", "/usr/share/fonts/opentype/lobster"};
}

std::vector<OfferedFont> ReadFonts(const std::vector<std::string>& paths) {
  std::set<std::string> files;
  for (const std::string& path : paths) CollectFontFiles(path, files);

  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library)) return {};
  // Declared before any face is opened, so that the library outlives them all.
  const std::unique_ptr<FT_LibraryRec_, decltype(&FT_Done_FreeType)> owner(library, FT_Done_FreeType);

  std::vector<OfferedFont> fonts;
  std::set<std::string> names;
  for (const std::string& file : files) {
    auto font = Describe(library, file);
    // Files come in path order, so of two with the same PostScript name the one whose path sorts
    // first stays. A file without a usable font claims no name.
    if (font && names.insert(font->postScriptName).second) fonts.push_back(std::move(*font));
  }
  return fonts;
}

std::vector<OfferedFont> GenerateFonts(int families, int stylesPerFamily, const std::string& file) {
  constexpr std::array kStyles{"Regular", "Bold", "Italic", "Bold Italic"};
  const auto fileSize = static_cast<std::uint32_t>(os::Inspect(file).value_or(os::FileInfo{}).size);
  std::vector<OfferedFont> fonts;
  for (int family = 1; family <= families; ++family) {
    for (int style = 0; style < stylesPerFamily; ++style) {
      const std::string styleName = style < std::ssize(kStyles) ? kStyles[style] : fmt::format("Style {}", style + 1);
      std::string postScriptName = fmt::format("Family{}-{}", family, styleName);
      std::erase(postScriptName, ' ');
      fonts.push_back(
          {.id = fmt::format("nb-a{}-v1", fonts.size() + 1),
           .familyName = fmt::format("Family {}", family),
           .styleName = styleName,
           .postScriptName = std::move(postScriptName),
           .tags = {kClassTags[(family - 1) % kClassTags.size()], kWeightTags[1 + style % 2], kWidthTags[family % 3],
                    kXHeightTags[family / 3 % 3], kContrastTags[family / 9 % 3], "cp:ul", "ns:uc"},
           .file = file,
           .fileSize = fileSize,
           .publishedAt = "2020-01-01T12:00:00"});
    }
  }
  return fonts;
}

}  // namespace nimbra
