#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace test {

/// One name of a font's name table, in the Windows platform's Unicode encoding.
struct FontName {
  enum ID : std::uint16_t { kFamily = 1, kStyle = 2, kFullName = 4, kPostScriptName = 6 };
  static constexpr std::uint16_t kEnglish = 0x409, kJapanese = 0x411;

  ID id;
  std::uint16_t language = kEnglish;
  std::string text;  ///< UTF-8.
};

/// A name table of format 0 that holds `names` and nothing else.
std::string NameTable(std::vector<FontName> names);

/// One substitution of a glyph substitution table: the glyphs `from`, one after another, become the glyphs `to`.
/// One glyph may become one or several; several become exactly one.
struct Substitution {
  std::vector<std::uint16_t> from, to;
};

/// A feature of a glyph substitution table: its tag and what it substitutes, each substitution in a lookup of its own.
struct SubstitutionFeature {
  std::string tag;
  std::vector<Substitution> substitutions;
};

/// A glyph substitution table that offers `features`, and nothing else, for every script and language.
std::string SubstitutionTable(std::vector<SubstitutionFeature> features);

/// A point of a TrueType outline, in font units: on the curve, or the control point of a quadratic curve.
struct OutlinePoint {
  std::int16_t x, y;
  bool onCurve = true;
};

/// A copy of the TrueType font file `font` whose glyph `glyph` is drawn by `contours`, without instructions. Throws
/// when the font has no such glyph, or no TrueType outlines.
std::string WithOutline(std::string_view font, std::uint16_t glyph,
                        const std::vector<std::vector<OutlinePoint>>& contours);

/// The bytes of the table `tag` of the font file `font`. Throws when the font has no such table.
std::string TableOf(std::string_view font, std::string_view tag);

/// A copy of the font file `font` whose table `tag` is `table`, with the tables' checksums and the whole file's
/// checksum made again. Throws when the font has no such table, or is a collection.
std::string WithTable(std::string_view font, std::string_view tag, std::string_view table);

/// A copy of the font file `font` that names itself in English alone, as the face `style` of `family`: with the full
/// name "`family` `style`", the PostScript name "`family`-`style`" and no name in another language.
std::string NamedInEnglishAlone(std::string_view font, const std::string& family, const std::string& style);

}  // namespace test
