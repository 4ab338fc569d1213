#pragma once

#include <optional>

#include "preview_item.h"

/// The fractions and the ordinals that lie wholly in a range, in the order of the text.
struct NumberCandidates {
  std::vector<RangeData> fractions;
  std::vector<RangeData> ordinals;
};

NumberCandidates FindNumberCandidates(const ITextModel& story, RangeData range);

struct NumberFeatureChange {
  FeatureState state = FeatureState::kOff;
  FeaturePreview preview;
};

/// The baseline in which each candidate has its glyphs from `on`, or else from `off`, where those differ from its own.
/// None when no candidate changes. The lists may differ in length: glyphs are matched by their characters.
std::optional<NumberFeatureChange> MergeNumberGlyphs(std::span<const GlyphEntry> baseline,
                                                     std::span<const GlyphEntry> on, std::span<const GlyphEntry> off,
                                                     std::span<const RangeData> candidates);
