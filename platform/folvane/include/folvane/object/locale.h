#pragma once

#include <cstdint>

struct KvLocaleId {
  enum class FeatureSet : std::uint8_t { kRoman = 0, kCJK = 1 };
  enum class Language : std::uint16_t {
    kEnglish = 1,
    kJapanese = 5,
    kRussian = 33,
    kUkrainian = 34,
    kEnglishArabic = 39,
    kEnglishHebrew = 40,
  };

  bool IsCJK() const { return featureSet == FeatureSet::kCJK; }

  /// The language of the user interface, with the regional kinds of English taken as English.
  Language GetUILanguage() const {
    return language == Language::kEnglishArabic || language == Language::kEnglishHebrew ? Language::kEnglish : language;
  }

  /// 0 for a user interface in Latin letters.
  int GetUIScript() const { return language == Language::kJapanese ? 1 : 0; }

  FeatureSet featureSet = FeatureSet::kRoman;
  Language language = Language::kEnglish;
};

namespace WLocaleSetting {

/// Fixed while the application runs. Any thread.
KvLocaleId GetLocale();

}  // namespace WLocaleSetting
