#pragma once

#include <string>
#include <string_view>

#include "folvane/text/text_model.h"

// Recognising fractions and ordinals.

constexpr bool IsFractionSlash(char32_t c) { return c == U'/' || c == U'\u2044' || c == U'\u2215'; }
constexpr bool IsAsciiDigit(char32_t c) { return c >= U'0' && c <= U'9'; }

/// The length of the number, such as -5, .5 or 1.5, that the text begins with. 0 when there is none, or when it ends
/// in a decimal point.
std::size_t NumberRunLength(std::u32string_view text);

inline bool IsNumberRun(std::u32string_view text) { return !text.empty() && NumberRunLength(text) == text.size(); }

/// "st", "nd", "rd" or "th"; empty unless `number` is all ASCII digits.
std::u32string_view OrdinalSuffixRule(std::u32string_view number);

/// A number followed by its own suffix.
bool IsOrdinal(std::u32string_view word);

/// As the text is displayed, with the special characters replaced.
std::u32string GetExpandedText(const ITextModel& story, RangeData range);

/// The word together with a page number before it, or the page number together with the word after it.
RangeData JoinPageNumber(const ITextModel& story, RangeData word);
