#pragma once

#include <memory>
#include <span>
#include <vector>

#include "folvane/fonts/face.h"
#include "folvane/text/text_model.h"

/// Measures are in em.
struct ShapedGlyph {
  GlyphID id;
  TextIndex index;
  KvReal advance;
  KvPoint offset;
  bool reducedCapital;  ///< Stands in for a small capital that the font lacks.
};

/// A stretch of one paragraph in one face, script and set of features.
struct ShapedItem {
  RangeData range;
  std::shared_ptr<Face> face;       ///< Null when not even a substitute can be opened.
  bool substituted = false;         ///< The text's own font is missing.
  std::vector<ShapedGlyph> glyphs;  ///< In visual order.
};

/// Shapes the text that `runs` cover, which must follow one another. The rest of `text` is context.
std::vector<ShapedItem> Shape(std::u32string_view text, std::span<const AttributeRun> runs);

/// In em, the kern of two glyphs by their outlines: it evens out the white between them.
KvReal OpticalKern(const Face& face, GlyphID left, GlyphID right);
