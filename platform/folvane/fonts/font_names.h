#pragma once

#include <hb-ot.h>

#include <span>
#include <string>
#include <string_view>

#include "folvane/fonts/script.h"

/// The English text of the face's name record `id`, cut to its first 255 bytes; "" where the face has none.
inline std::string EnglishName(hb_face_t* tables, hb_ot_name_id_t id) {
  constexpr unsigned kLongestName = 256;  // with its terminating zero
  char text[kLongestName];
  unsigned length = sizeof text;
  hb_ot_name_get_utf8(tables, id, hb_language_from_string("en", -1), &length, text);
  return {text, length};
}

/// The languages in which a font of the script names itself, the likeliest first. None for Latin letters, whose
/// first name is their own.
inline std::span<const std::string_view> LanguagesOf(FontScript script) {
  static constexpr std::string_view kJapanese[] = {"ja"};
  static constexpr std::string_view kKorean[] = {"ko"};
  static constexpr std::string_view kSimplified[] = {"zh-cn", "zh-sg", "zh"};
  static constexpr std::string_view kTraditional[] = {"zh-tw", "zh-hk", "zh-mo", "zh"};
  static constexpr std::string_view kArabic[] = {"ar", "fa", "ur"};
  static constexpr std::string_view kHebrew[] = {"he"};
  static constexpr std::string_view kGreek[] = {"el"};
  static constexpr std::string_view kCyrillic[] = {"ru", "uk", "bg", "sr"};
  static constexpr std::string_view kDevanagari[] = {"hi", "mr", "ne"};
  static constexpr std::string_view kThai[] = {"th"};
  switch (script) {
    case FontScript::kJapanese: return kJapanese;
    case FontScript::kKorean: return kKorean;
    case FontScript::kSimplifiedChinese: return kSimplified;
    case FontScript::kTraditionalChinese: return kTraditional;
    case FontScript::kArabic: return kArabic;
    case FontScript::kHebrew: return kHebrew;
    case FontScript::kGreek: return kGreek;
    case FontScript::kCyrillic: return kCyrillic;
    case FontScript::kDevanagari: return kDevanagari;
    case FontScript::kThai: return kThai;
    default: return {};
  }
}
