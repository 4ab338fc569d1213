#pragma once

#include <span>
#include <vector>

#include "folvane/text/shaping.h"

/// A story broken into lines, in the frame's own coordinates. Valid until the story or the installed fonts change.
/// Lines break at blanks, after hyphens and between ideographs. Stretches of different directions keep their
/// logical order.
class Composition {
 public:
  Composition(const ITextModel& story, KvReal width);

  KvReal Height() const { return lines_.back().bottom; }

  /// One rectangle for each line that the range touches.
  std::vector<KvRect> RectsOf(RangeData range) const;

  /// Without width.
  KvRect CaretAt(TextIndex index) const;

  /// The caret position nearest to a point.
  TextIndex IndexAt(KvPoint point) const;

  /// The line of a caret position, without its break.
  RangeData LineOf(TextIndex index) const;

  /// The same place `lines` further down.
  TextIndex MoveVertically(TextIndex index, int lines) const;

  /// Draws the lines that reach into the context's clip.
  void Draw(cairo_t* context) const;

 private:
  struct Glyph {
    PlacedGlyph placed;  ///< Relative to its character's start on the baseline.
    TextIndex index;
    KvReal size;
    KvReal advance;
    const ShapedItem* item;
  };

  struct Character {
    const AttributeRun* run = nullptr;
    const ShapedItem* item = nullptr;  ///< Null for a paragraph end.
    KvReal x = 0;
    KvReal width = 0;  ///< The characters of a ligature share its width.
    bool startsCluster = false;
  };

  struct Line {
    RangeData range;
    KvReal top = 0;
    KvReal baseline = 0;
    KvReal bottom = 0;
    KvReal largestShift = 0;
  };

  void Measure(const ShapedItem& item);
  bool CanBreakBefore(TextIndex index) const;
  TextIndex FindLineEnd(TextIndex start, KvReal width) const;
  void AddLine(RangeData range);
  const Line& LineAt(TextIndex index) const;

  void DrawGlyphs(cairo_t* context, const Line& line) const;
  void DrawDecorations(cairo_t* context, const Line& line, bool aboveText) const;
  void DrawKenten(cairo_t* context, const Line& line, RangeData range) const;

  std::u32string_view text_;
  std::vector<AttributeRun> runs_;
  std::vector<ShapedItem> items_;
  std::vector<Character> characters_;
  std::vector<Glyph> glyphs_;  ///< By character.
  std::vector<Line> lines_;
};

/// Draws a stroke of the given `stroke::` type along the middle of `band`. `gap` fills what the type leaves open.
void DrawStroke(cairo_t* context, const KvRect& band, std::int32_t type, KvColor color, KvColor gap);
