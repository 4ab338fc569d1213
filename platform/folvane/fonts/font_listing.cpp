#include "folvane/fonts/font_listing.h"

#include <fontconfig/fontconfig.h>
// This one does not include what it needs.
#include <fmt/format.h>
#include <fontconfig/fcfreetype.h>

#include <unordered_set>

#include "folvane/fonts/face.h"
#include "folvane/fonts/font_names.h"
#include "os/file_system.h"

namespace {

using Info = IKvFont::Info;

std::string_view Text(const FcPattern* pattern, const char* property, int n = 0) {
  FcChar8* text = nullptr;
  return FcPatternGetString(pattern, property, n, &text) == FcResultMatch ? reinterpret_cast<const char*>(text) : "";
}

int Number(const FcPattern* pattern, const char* property, int fallback) {
  FcPatternGetInteger(pattern, property, 0, &fallback);
  return fallback;
}

bool Flag(const FcPattern* pattern, const char* property) {
  FcBool value = FcFalse;
  FcPatternGetBool(pattern, property, 0, &value);
  return value == FcTrue;
}

/// The script of the first of these letters that the font has. Latin comes after CJK, whose fonts all have it too.
FontScript ScriptOf(const FcPattern* pattern) {
  static constexpr std::pair<char32_t, FontScript> kTellingLetters[] = {
      {U'あ', FontScript::kJapanese},
      {U'한', FontScript::kKorean},
      {U'这', FontScript::kSimplifiedChinese},
      {U'這', FontScript::kTraditionalChinese},
      {U'A', FontScript::kRoman},
      {U'\u0627', FontScript::kArabic},
      {U'\u05D0', FontScript::kHebrew},
      {U'क', FontScript::kDevanagari},
      {U'ก', FontScript::kThai},
      {U'Ж', FontScript::kCyrillic},
      {U'α', FontScript::kGreek},
  };
  FcCharSet* characters = nullptr;
  if (FcPatternGetCharSet(pattern, FC_CHARSET, 0, &characters) != FcResultMatch) return FontScript::kSymbol;
  for (const auto& [letter, script] : kTellingLetters) {
    if (FcCharSetHasChar(characters, letter)) return script;
  }
  return FontScript::kSymbol;
}

/// The names after the first in the languages of the font's own script, from the property's list and its list of
/// languages. Translations into other languages are never shown, and the names in the first name's language are
/// older names of the same family ("EB Garamond 12" after "EB Garamond").
std::vector<LocalizedName> NativeNames(const FcPattern* pattern, FontScript script, const char* property,
                                       const char* languages) {
  std::vector<LocalizedName> names;
  const std::span<const std::string_view> native = LanguagesOf(script);
  if (native.empty()) return names;
  const std::string_view first = Text(pattern, property);
  const std::string_view firstLanguage = Text(pattern, languages);
  for (int n = 1;; ++n) {
    const std::string_view name = Text(pattern, property, n);
    if (name.empty()) break;
    const std::string_view language = Text(pattern, languages, n);
    if (language == firstLanguage || name == first || std::ranges::find(native, language) == native.end() ||
        std::ranges::find(names, language, &LocalizedName::language) != names.end())
      continue;
    names.push_back({std::string(language), KvString(name)});
  }
  return names;
}

std::optional<IKvFont::Type> TypeOf(const FcPattern* pattern) {
  const std::string_view format = Text(pattern, FC_FONTFORMAT);
  if (format == "TrueType") return IKvFont::Type::kTrueType;
  if (format == "CFF") return IKvFont::Type::kOpenTypeCFF;
  if (format == "Type 1") return IKvFont::Type::kType1;
  return std::nullopt;
}

std::optional<Info> Describe(const FcPattern* pattern) {
  const auto type = TypeOf(pattern);
  const std::string_view family = Text(pattern, FC_FAMILY);
  const std::string_view style = Text(pattern, FC_STYLE);
  if (!type || family.empty() || !Flag(pattern, FC_OUTLINE)) return std::nullopt;
  const FontScript script = ScriptOf(pattern);
  return Info{.family = KvString(family),
              .style = KvString(style.empty() ? "Regular" : style),
              .postScriptName = KvString(Text(pattern, FC_POSTSCRIPT_NAME)),
              .type = *type,
              .script = script,
              .weight = FcWeightToOpenType(Number(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR)),
              .width = Number(pattern, FC_WIDTH, FC_WIDTH_NORMAL),
              .italic = Number(pattern, FC_SLANT, FC_SLANT_ROMAN) != FC_SLANT_ROMAN,
              .openType = *type == IKvFont::Type::kOpenTypeCFF ||
                          Text(pattern, FC_CAPABILITY).find("otlayout:") != std::string_view::npos,
              .file = std::string(Text(pattern, FC_FILE)),
              .index = Number(pattern, FC_INDEX, 0),
              .familyNames = NativeNames(pattern, script, FC_FAMILY, FC_FAMILYLANG),
              .styleNames =
                  style.empty() ? std::vector<LocalizedName>() : NativeNames(pattern, script, FC_STYLE, FC_STYLELANG)};
}

/// A variable font is listed once for each named instance, and once more as a whole, which is no face.
std::vector<Info> DescribeAll(const FcFontSet* set) {
  if (!set) return {};
  std::vector<Info> fonts;
  fonts.reserve(set->nfont);
  std::unordered_set<std::string_view> variableFiles;
  for (const FcPattern* pattern : std::span(set->fonts, set->nfont)) {
    if (Flag(pattern, FC_VARIABLE)) {
      variableFiles.insert(Text(pattern, FC_FILE));
    } else if (auto font = Describe(pattern)) {
      fonts.push_back(*std::move(font));
    }
  }
  for (Info& font : fonts) {
    font.variable = variableFiles.contains(font.file);
    font.openType = font.openType || font.variable;
  }
  return fonts;
}

}  // namespace

std::vector<Info> ListSystemFonts() { return DescribeAll(FcConfigGetFonts(nullptr, FcSetSystem)); }

std::optional<std::vector<Info>> ListFontFolder(const std::string& folder) {
  constexpr unsigned kEveryFace = -1;
  std::error_code error;
  const auto names = os::ListDirectory(folder, &error);
  if (!names) {
    if (error == std::errc::no_such_file_or_directory) return std::vector<Info>();
    fmt::print(stderr, "warning: cannot list the fonts in {}: {}\n", folder, error.message());
    return std::nullopt;
  }
  const Owned<FcFontSet, FcFontSetDestroy> set(FcFontSetCreate());
  for (const std::string& name : *names) {
    const std::string path = std::string(folder).append("/").append(name);
    // Opened by the file layer, which refuses a pipe, a folder and a link; the query reads what is open, and no other
    // file that may have come in its place.
    const os::File file(path, os::File::Mode::kRead);
    if (!file.IsOpen()) continue;
    const std::string opened = "/proc/self/fd/" + std::to_string(file.Descriptor());
    const int first = set->nfont;
    FcFreeTypeQueryAll(reinterpret_cast<const FcChar8*>(opened.c_str()), kEveryFace, nullptr, nullptr, set.get());
    for (int font = first; font < set->nfont; ++font) {
      FcPatternDel(set->fonts[font], FC_FILE);
      FcPatternAddString(set->fonts[font], FC_FILE, reinterpret_cast<const FcChar8*>(path.c_str()));
    }
  }
  return DescribeAll(set.get());
}

std::optional<Info> DescribeFace(const Face& face) {
  const Owned<FcPattern, FcPatternDestroy> pattern(
      FcFreeTypeQueryFace(face.Outlines(), reinterpret_cast<const FcChar8*>(""), 0, nullptr));
  return pattern ? Describe(pattern.get()) : std::nullopt;
}
