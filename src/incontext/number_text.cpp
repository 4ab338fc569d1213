/*
 * Recognises numbers and ordinals in text as it is displayed. The tests work on plain strings,
 * while the last two functions read the story, expanding its special characters and joining a page
 * number to the word beside it.
 */
#include "number_text.h"

#include "folvane/text/glyph_utils.h"

namespace {

bool IsDecimalPoint(char32_t c) { return c == U'.' || c == U'\u2219'; }

}  // namespace

std::size_t NumberRunLength(std::u32string_view text) {
  std::size_t length = text.starts_with(U'-') ? 1 : 0;
  while (length < text.size() && (UnicodeClass::IsAnyNumber(text[length]) || IsDecimalPoint(text[length]))) ++length;
  // The last character must be a number, which rejects a lone "-" and "1.". The check for a length
  // above 0 comes first because it guards the index.
  return length > 0 && UnicodeClass::IsAnyNumber(text[length - 1]) ? length : 0;
}

std::u32string_view OrdinalSuffixRule(std::u32string_view number) {
  if (number.empty() || !std::ranges::all_of(number, IsAsciiDigit)) return {};
  // A tens digit of 1 always takes "th": 11, 12 and 113 do, but 21 goes on to the switch and gives
  // "st".
  if (number.substr(0, number.size() - 1).ends_with(U'1')) return U"th";
  switch (number.back()) {
    case U'1': return U"st";
    case U'2': return U"nd";
    case U'3': return U"rd";
    default: return U"th";
  }
}

bool IsOrdinal(std::u32string_view word) {
  constexpr std::size_t kSuffixLength = 2;
  if (word.size() <= kSuffixLength) return false;
  const std::size_t digits = word.size() - kSuffixLength;
  // "21st" splits into "21" and "st" and matches; "11st" does not. A non-digit in front yields an
  // empty rule, which never equals the two-character suffix.
  return OrdinalSuffixRule(word.substr(0, digits)) == word.substr(digits);
}

// The result can be longer than the range, so its indices are not text positions. A range beyond
// the story is cut to fit and may give an empty string.
std::u32string GetExpandedText(const ITextModel& story, RangeData range) {
  range = range.ClampedTo({0, story.TotalLength()});
  std::u32string expanded;
  for (const char32_t c : story.GetText().substr(range.start, range.Length())) {
    const bool isSpecial = c == kPageNumber || c == kSectionMarker || c == kFootnoteMarker;
    expanded += isSpecial ? ExpandSpecialChar(c) : std::u32string_view(&c, 1);
  }
  return expanded;
}

RangeData JoinPageNumber(const ITextModel& story, RangeData word) {
  const auto followsPageNumber = [&](TextIndex index) {
    return story.GetText().substr(0, index).ends_with(kPageNumber);
  };
  // With a page number at 7 and "th" at {8, 10}, either word becomes {7, 10}: the suffix grows
  // backwards here, the page number forwards below.
  if (followsPageNumber(word.start)) word.start = story.FindWordRange(word.start - 1).start;
  if (followsPageNumber(word.end)) word.end = story.FindWordRange(word.end).end;
  return word;
}
