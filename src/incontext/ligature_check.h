#pragma once

#include <span>

#include "folvane/text/text_utils.h"

/// Whether the first of the glyphs that `range` shows would change if standard ligatures, or else discretionary ones,
/// were switched on over it: the character would then be part of a ligature, and gets no alternates of its own.
bool WouldJoinLigature(const ITextModel& story, RangeData range, std::span<const GlyphEntry> shown);
