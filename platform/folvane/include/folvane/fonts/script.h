#pragma once

#include <cstdint>

/// The font engine's code for the writing system that a font is made for.
enum class FontScript : std::uint32_t {
  kRoman = 0,
  kJapanese = 1,
  kTraditionalChinese = 2,
  kKorean = 3,
  kArabic = 4,
  kHebrew = 5,
  kGreek = 6,
  kCyrillic = 7,
  kDevanagari = 9,
  kThai = 21,
  kSimplifiedChinese = 25,
  kEastEuropean = 29,
  kVietnamese = 30,
  kSymbol = 32,
  kUnknown = 88,  ///< One past the last code.
};
