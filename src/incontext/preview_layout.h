#pragma once

#include <functional>
#include <optional>

#include "preview_item.h"

/// Where the glyphs of a preview stand. Every x is a left edge.
struct PreviewLayout {
  struct Glyph {
    int index;  ///< In `previewGlyphs`.
    KvReal x;
    bool changed;
  };

  std::vector<Glyph> glyphs;
  std::vector<KvReal> ellipses;
};

struct PreviewArea {
  KvRect inner;
  KvReal ellipsisWidth = 0;
  bool rightToLeft = false;
};

/// None for a glyph that is left out.
using AdvanceOf = std::function<std::optional<KvReal>(const GlyphEntry&)>;

/// What marks a cut preview in `face`: its ellipsis, else three full stops, else nothing. A glyph that the font lacks
/// would be drawn as its blank box, so the full stops count only where the font has one.
std::vector<GlyphID> EllipsisGlyphs(const IKvFont& face);

/// What fits, from the start of the text or from shortly before a first change that lies far into it.
PreviewLayout LayOutPreview(const FeaturePreview& preview, const PreviewArea& area, const AdvanceOf& advanceOf);
