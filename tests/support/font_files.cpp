#include "support/font_files.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <tuple>

namespace test {
namespace {

constexpr std::size_t kHeaderSize = 12, kRecordSize = 16;
constexpr std::uint32_t kWindows = 3, kUnicodeBmp = 1;
constexpr std::uint32_t kCollection = 0x74746366;  // "ttcf"
constexpr std::uint32_t kChecksumMagic = 0xB1B0AFBA;
constexpr std::size_t kAdjustmentAt = 8;  // in the head table

std::uint32_t Read(std::string_view bytes, std::size_t at, int size) {
  if (at + size > bytes.size()) throw std::runtime_error("the font file is cut short");
  std::uint32_t value = 0;
  for (int i = 0; i < size; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

void Append(std::string& bytes, std::uint32_t value, int size) {
  for (int i = size - 1; i >= 0; --i) bytes.push_back(static_cast<char>(value >> (8 * i) & 0xFF));
}

void Write(std::string& bytes, std::size_t at, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i) bytes[at + i] = static_cast<char>(value >> (8 * (size - 1 - i)) & 0xFF);
}

std::string Utf16(std::string_view utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) c = c << 6 | (static_cast<unsigned char>(utf8.at(i + k)) & 0x3F);
    i += length;
    if (c >= 0x10000) {
      Append(out, 0xD800 + ((c - 0x10000) >> 10), 2);
      c = 0xDC00 + ((c - 0x10000) & 0x3FF);
    }
    Append(out, c, 2);
  }
  return out;
}

struct TableRecord {
  std::string tag;
  std::uint32_t offset, length;
};

std::vector<TableRecord> Tables(std::string_view font) {
  std::vector<TableRecord> tables;
  const std::uint32_t count = Read(font, 4, 2);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::size_t at = kHeaderSize + i * kRecordSize;
    tables.push_back({std::string(font.substr(at, 4)), Read(font, at + 8, 4), Read(font, at + 12, 4)});
    if (tables.back().offset + tables.back().length > font.size())
      throw std::runtime_error("a table reaches past the end of the font file");
  }
  return tables;
}

std::uint32_t Checksum(std::string_view table) {
  std::uint32_t sum = 0;
  for (std::size_t at = 0; at < table.size(); at += 4) {
    std::uint32_t word = 0;
    for (std::size_t k = 0; k < 4; ++k) word = word << 8 | (at + k < table.size() ? (unsigned char)table[at + k] : 0);
    sum += word;
  }
  return sum;
}

}  // namespace

std::string NameTable(std::vector<FontName> names) {
  std::ranges::sort(names, {}, [](const FontName& name) { return std::tuple(name.language, name.id); });
  std::string records, strings;
  for (const FontName& name : names) {
    const std::string text = Utf16(name.text);
    for (const std::uint32_t field : {kWindows, kUnicodeBmp, std::uint32_t{name.language}, std::uint32_t{name.id},
                                      std::uint32_t(text.size()), std::uint32_t(strings.size())})
      Append(records, field, 2);
    strings += text;
  }
  std::string table;
  Append(table, 0, 2);
  Append(table, names.size(), 2);
  Append(table, 6 + records.size(), 2);
  return table + records + strings;
}

std::string SubstitutionTable(std::vector<SubstitutionFeature> features) {
  std::ranges::sort(features, {}, &SubstitutionFeature::tag);
  enum LookupType : std::uint16_t { kSingle = 1, kMultiple = 2, kLigature = 4 };
  const auto coverage = [](std::uint16_t glyph) {
    std::string table;
    for (const std::uint32_t field : {1U, 1U, std::uint32_t{glyph}}) Append(table, field, 2);
    return table;
  };
  const auto subtable = [&](const Substitution& substitution) -> std::pair<LookupType, std::string> {
    const auto& [from, to] = substitution;
    if (from.empty() || (from.size() > 1 && to.size() != 1))
      throw std::invalid_argument("a substitution takes one glyph, or makes one");
    std::string table;
    if (from.size() == 1 && to.size() == 1) {
      for (const std::uint32_t field : {2U, 8U, 1U, std::uint32_t{to[0]}}) Append(table, field, 2);
      return {kSingle, table + coverage(from[0])};
    }
    if (from.size() == 1) {
      // One sequence, right after the offsets; the coverage after it.
      const std::uint32_t sequence = 8, covered = sequence + 2 + 2 * to.size();
      for (const std::uint32_t field : {1U, covered, 1U, sequence, std::uint32_t(to.size())}) Append(table, field, 2);
      for (const std::uint16_t glyph : to) Append(table, glyph, 2);
      return {kMultiple, table + coverage(from[0])};
    }
    // One ligature set holding one ligature, then the coverage.
    const std::uint32_t set = 8, ligature = 4, covered = set + ligature + 4 + 2 * (from.size() - 1);
    for (const std::uint32_t field :
         {1U, covered, 1U, set, 1U, ligature, std::uint32_t{to[0]}, std::uint32_t(from.size())})
      Append(table, field, 2);
    for (std::size_t i = 1; i < from.size(); ++i) Append(table, from[i], 2);
    return {kLigature, table + coverage(from[0])};
  };

  // Every script offers every feature by its default language.
  std::string langSys;
  for (const std::uint32_t field : {0U, 0xFFFFU, std::uint32_t(features.size())}) Append(langSys, field, 2);
  for (std::size_t i = 0; i < features.size(); ++i) Append(langSys, i, 2);
  std::string script;
  for (const std::uint32_t field : {4U, 0U}) Append(script, field, 2);
  script += langSys;
  constexpr std::string_view kScripts[] = {"DFLT", "latn"};
  std::string scripts;
  Append(scripts, std::size(kScripts), 2);
  for (const std::string_view tag : kScripts) {
    scripts += tag;
    Append(scripts, 2 + 6 * std::size(kScripts), 2);
  }
  scripts += script;

  std::string featureList, featureTables, lookupList, lookupTables;
  const std::size_t featureHeader = 2 + 6 * features.size();
  Append(featureList, features.size(), 2);
  std::vector<std::string> lookups;
  for (const auto& [tag, substitutions] : features) {
    if (tag.size() != 4) throw std::invalid_argument("a feature's tag has four letters");
    featureList += tag;
    Append(featureList, featureHeader + featureTables.size(), 2);
    Append(featureTables, 0, 2);
    Append(featureTables, substitutions.size(), 2);
    for (const Substitution& substitution : substitutions) {
      Append(featureTables, lookups.size(), 2);
      const auto [type, table] = subtable(substitution);
      std::string lookup;
      for (const std::uint32_t field : {std::uint32_t{type}, 0U, 1U, 8U}) Append(lookup, field, 2);
      lookups.push_back(lookup + table);
    }
  }
  featureList += featureTables;
  Append(lookupList, lookups.size(), 2);
  for (const std::string& lookup : lookups) {
    Append(lookupList, 2 + 2 * lookups.size() + lookupTables.size(), 2);
    lookupTables += lookup;
  }
  lookupList += lookupTables;

  constexpr std::size_t kGsubHeader = 10;
  std::string table;
  for (const std::size_t field : {std::size_t{1}, std::size_t{0}, kGsubHeader, kGsubHeader + scripts.size(),
                                  kGsubHeader + scripts.size() + featureList.size()})
    Append(table, field, 2);
  return table + scripts + featureList + lookupList;
}

std::string TableOf(std::string_view font, std::string_view tag) {
  for (const TableRecord& table : Tables(font)) {
    if (table.tag == tag) return std::string(font.substr(table.offset, table.length));
  }
  throw std::runtime_error("the font file has no table " + std::string(tag));
}

std::string WithTable(std::string_view font, std::string_view tag, std::string_view replacement) {
  if (Read(font, 0, 4) == kCollection) throw std::runtime_error("the font file is a collection");
  const std::vector<TableRecord> tables = Tables(font);
  if (std::ranges::find(tables, tag, &TableRecord::tag) == tables.end())
    throw std::runtime_error("the font file has no table " + std::string(tag));
  std::string out(font.substr(0, kHeaderSize + tables.size() * kRecordSize));
  std::optional<std::size_t> head;
  for (std::size_t i = 0; i < tables.size(); ++i) {
    std::string bytes(tables[i].tag == tag ? replacement : font.substr(tables[i].offset, tables[i].length));
    // The head table is summed with its adjustment of the whole file's sum at zero.
    if (tables[i].tag == "head") {
      if (bytes.size() < kAdjustmentAt + 4) throw std::runtime_error("the font file's head table is cut short");
      Write(bytes, kAdjustmentAt, 0, 4);
      head = out.size();
    }
    const std::size_t record = kHeaderSize + i * kRecordSize;
    Write(out, record + 4, Checksum(bytes), 4);
    Write(out, record + 8, out.size(), 4);
    Write(out, record + 12, bytes.size(), 4);
    out += bytes;
    out.resize((out.size() + 3) / 4 * 4, '\0');
  }
  if (head) Write(out, *head + kAdjustmentAt, kChecksumMagic - Checksum(out), 4);
  return out;
}

std::string NamedInEnglishAlone(std::string_view font, const std::string& family, const std::string& style) {
  return WithTable(font, "name",
                   NameTable({{FontName::kFamily, FontName::kEnglish, family},
                              {FontName::kStyle, FontName::kEnglish, style},
                              {FontName::kFullName, FontName::kEnglish, family + " " + style},
                              {FontName::kPostScriptName, FontName::kEnglish, family + "-" + style}}));
}

std::string WithOutline(std::string_view font, std::uint16_t glyph,
                        const std::vector<std::vector<OutlinePoint>>& contours) {
  constexpr std::size_t kGlyphCountAt = 4;   // in the maxp table
  constexpr std::size_t kLocaFormatAt = 50;  // in the head table
  constexpr std::uint32_t kLongOffsets = 1;
  std::string head = TableOf(font, "head");
  const std::string glyphs = TableOf(font, "glyf"), loca = TableOf(font, "loca");
  const std::uint32_t count = Read(TableOf(font, "maxp"), kGlyphCountAt, 2);
  if (glyph >= count) throw std::runtime_error("the font has no such glyph");
  const bool isLong = Read(head, kLocaFormatAt, 2) == kLongOffsets;
  const auto offset = [&](std::uint32_t i) { return isLong ? Read(loca, 4 * i, 4) : 2 * Read(loca, 2 * i, 2); };

  std::string outline;
  std::int16_t xMin = INT16_MAX, yMin = INT16_MAX, xMax = INT16_MIN, yMax = INT16_MIN;
  std::string ends, flags, xs, ys;
  std::size_t points = 0;
  OutlinePoint pen{0, 0};
  for (const auto& contour : contours) {
    for (const OutlinePoint& point : contour) {
      xMin = std::min(xMin, point.x), yMin = std::min(yMin, point.y);
      xMax = std::max(xMax, point.x), yMax = std::max(yMax, point.y);
      flags.push_back(point.onCurve ? 1 : 0);  // each coordinate as a 16-bit step from the one before
      Append(xs, static_cast<std::uint16_t>(point.x - pen.x), 2);
      Append(ys, static_cast<std::uint16_t>(point.y - pen.y), 2);
      pen = point;
    }
    points += contour.size();
    Append(ends, points - 1, 2);
  }
  Append(outline, contours.size(), 2);
  for (const std::int16_t bound : {xMin, yMin, xMax, yMax}) Append(outline, static_cast<std::uint16_t>(bound), 2);
  outline += ends;
  Append(outline, 0, 2);  // no instructions
  outline += flags + xs + ys;

  std::string newGlyphs, newLoca;
  for (std::uint32_t i = 0; i < count; ++i) {
    Append(newLoca, newGlyphs.size(), 4);
    newGlyphs += i == glyph ? outline : glyphs.substr(offset(i), offset(i + 1) - offset(i));
    newGlyphs.resize((newGlyphs.size() + 3) / 4 * 4, '\0');
  }
  Append(newLoca, newGlyphs.size(), 4);
  Write(head, kLocaFormatAt, kLongOffsets, 2);
  return WithTable(WithTable(WithTable(font, "glyf", newGlyphs), "loca", newLoca), "head", head);
}

}  // namespace test
