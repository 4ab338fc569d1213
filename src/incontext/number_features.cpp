/*
 * Finds the fractions and ordinals in a stretch of text and works out what switching their feature
 * would do to each. The search walks the text word by word and yields ranges in text order. The
 * merge then takes three compositions of the same text, as it is, with the feature on and with it
 * off, and splits their glyphs by the range they belong to. From these it builds one preview that
 * changes each number on its own.
 */
#include "number_features.h"

#include "number_text.h"

namespace {

using Glyphs = std::vector<GlyphEntry>;

/// The word at `index`, when it is a number that ends by `limit`.
std::optional<RangeData> NumberAt(const ITextModel& story, TextIndex index, TextIndex limit) {
  const RangeData word = story.FindWordRange(index);
  return word.end <= limit && IsNumberRun(GetExpandedText(story, word)) ? std::optional(word) : std::nullopt;
}

std::optional<RangeData> FractionAt(const ITextModel& story, TextIndex start, TextIndex limit) {
  const std::u32string_view text = story.GetText();
  auto numerator = NumberAt(story, start, limit);
  // A decimal point may separate two words, so the part after it is read as a number of its own.
  // In "1.5/2" starting at 10, the numerator ends at 13 and the fraction is {10, 15}.
  if (numerator && text[numerator->end] == U'.') numerator = NumberAt(story, numerator->end + 1, limit);
  if (!numerator || !IsFractionSlash(text[numerator->end])) return std::nullopt;
  const auto denominator = NumberAt(story, numerator->end + 1, limit);
  return denominator ? std::optional(RangeData{start, denominator->end}) : std::nullopt;
}

std::optional<RangeData> OrdinalAt(const ITextModel& story, RangeData word, RangeData limits) {
  word = JoinPageNumber(story, word);
  // Clamping changes a word that sticks out of the limits, so equality means that it lies wholly
  // inside them.
  return word.ClampedTo(limits) == word && IsOrdinal(GetExpandedText(story, word)) ? std::optional(word) : std::nullopt;
}

/// Which candidate each character belongs to.
class CandidateIndex {
 public:
  static constexpr int kNone = -1;

  // Needs at least one candidate, in text order, because the span runs from the first start to the
  // last end. Candidates {3, 6} and {9, 12} give the span {3, 12} and the owners 0 0 0 -1 -1 -1 1
  // 1 1.
  explicit CandidateIndex(std::span<const RangeData> candidates)
      : count_(candidates.size()),
        span_{candidates.front().start, candidates.back().end},
        owners_(span_.Length(), kNone) {
    for (int i = 0; i < std::ssize(candidates); ++i)
      std::fill_n(owners_.begin() + (candidates[i].start - span_.start), candidates[i].Length(), i);
  }

  int OwnerOf(const GlyphEntry& glyph) const {
    return span_.Contains(glyph.textIndex) ? owners_[glyph.textIndex - span_.start] : kNone;
  }

  /// The glyphs of each candidate.
  std::vector<Glyphs> Split(std::span<const GlyphEntry> glyphs) const {
    std::vector<Glyphs> parts(count_);
    for (const GlyphEntry& glyph : glyphs) {
      if (const int owner = OwnerOf(glyph); owner != kNone) parts[owner].push_back(glyph);
    }
    return parts;
  }

 private:
  std::size_t count_;
  // Must stay declared before `owners_`, whose size is taken from it during construction.
  RangeData span_;
  std::vector<int> owners_;
};

}  // namespace

NumberCandidates FindNumberCandidates(const ITextModel& story, RangeData range) {
  NumberCandidates found;
  for (TextIndex position = range.start; position < range.end;) {
    const RangeData word = story.FindWordRange(position);
    const bool beginsHere = word.start == position;
    // Always moves on by at least one character, so that an empty word cannot stall the loop.
    position = std::max(word.end, position + 1);
    const std::u32string first = GetExpandedText(story, {word.start, word.start + 1});
    // A range may start in the middle of a word, which is then skipped since no number in it would
    // lie wholly in the range. The test uses expanded text, so a page number that displays as
    // digits counts.
    if (!beginsHere || first.empty() || !IsAsciiDigit(first[0])) continue;

    // A fraction is tried first and takes the walk past its denominator, which is then not
    // examined again as an ordinal.
    if (const auto fraction = FractionAt(story, word.start, range.end)) {
      position = found.fractions.emplace_back(*fraction).end;
    } else if (const auto ordinal = OrdinalAt(story, word, range)) {
      position = found.ordinals.emplace_back(*ordinal).end;
    }
  }
  return found;
}

std::optional<NumberFeatureChange> MergeNumberGlyphs(std::span<const GlyphEntry> baseline,
                                                     std::span<const GlyphEntry> on, std::span<const GlyphEntry> off,
                                                     std::span<const RangeData> candidates) {
  if (candidates.empty()) return std::nullopt;
  const CandidateIndex index(candidates);
  const auto current = index.Split(baseline), whenOn = index.Split(on), whenOff = index.Split(off);

  FeaturePreview preview;
  auto& glyphs = preview.previewGlyphs;
  bool anyTurnsOn = false, anyTurnsOff = false;
  std::vector<bool> replaced(candidates.size());
  for (const GlyphEntry& glyph : baseline) {
    const int i = index.OwnerOf(glyph);
    // Glyphs outside the candidates, and those of a candidate that neither switch affects, are
    // kept as they are.
    if (i == CandidateIndex::kNone || (whenOn[i] == current[i] && whenOff[i] == current[i])) {
      glyphs.push_back(glyph);
    } else if (!replaced[i]) {
      // The whole replacement goes in at the candidate's first glyph, and its remaining baseline
      // glyphs are dropped. This lets three glyphs become one, or the reverse.
      replaced[i] = true;
      const bool turnsOn = whenOn[i] != current[i];
      (turnsOn ? anyTurnsOn : anyTurnsOff) = true;
      const auto first = static_cast<std::int32_t>(glyphs.size());
      std::ranges::copy(turnsOn ? whenOn[i] : whenOff[i], std::back_inserter(glyphs));
      // The run indexes the new list and includes its last glyph: one replacement glyph after two
      // others gives {2, 2}.
      preview.changedRuns.push_back({first, static_cast<std::int32_t>(glyphs.size()) - 1});
      preview.changedRanges.push_back(candidates[i]);
    }
  }
  if (preview.changedRuns.empty()) return std::nullopt;
  // A number that can still be turned on lacks the feature, and one that can only be turned off
  // has it. Both kinds together make the state mixed.
  const FeatureState state = !anyTurnsOff ? FeatureState::kOff : anyTurnsOn ? FeatureState::kMixed : FeatureState::kOn;
  return NumberFeatureChange{state, std::move(preview)};
}
