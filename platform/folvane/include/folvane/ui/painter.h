#pragma once

#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

#include "folvane/fonts/font.h"
#include "folvane/object/geometry.h"
#include "folvane/object/scoped.h"
#include "folvane/object/string.h"
#include "folvane/ui/theme.h"

struct _cairo;

namespace qynui {

enum class Align { kLeft, kCenter, kRight };

/// Text in the interface font.
struct TextStyle {
  KvColor color = theme::kText;
  KvReal size = theme::kFontSize;
  bool bold = false;
  bool italic = false;
  Align align = Align::kLeft;
};

KvReal MeasureText(const KvString& text, const TextStyle& style = {});

/// Breaks at line ends, and where a line would be wider than `width`.
std::vector<KvString> WrapText(const KvString& text, KvReal width, const TextStyle& style = {});

/// Draws in the local coordinates of a node, clipped to it. Keys are translated.
class Painter {
 public:
  explicit Painter(_cairo* context) : context_(context) {}

  void FillRect(const KvRect& rect, KvColor color, KvReal radius = 0);

  /// The line lies inside the rectangle.
  void StrokeRect(const KvRect& rect, KvColor color, KvReal radius = 0, KvReal width = 1);

  void DrawLine(KvPoint from, KvPoint to, KvColor color, KvReal width = 1);

  /// One line, centred vertically and shortened with an ellipsis to fit.
  void DrawText(const KvString& text, const KvRect& rect, const TextStyle& style = {});

  /// One line from a point on its baseline. Answers its width.
  KvReal DrawTextAt(const KvString& text, KvPoint origin, const TextStyle& style = {});

  /// In exactly this font, with no fallback. Answers the width; 0 when the font cannot be read.
  KvReal DrawInFont(std::u32string_view text, const FontInstance& font, KvPoint origin, KvColor color = theme::kText);

  /// Side by side, each with its own advance. Answers the width.
  KvReal DrawGlyphs(std::span<const GlyphID> glyphs, const FontInstance& font, KvPoint origin,
                    KvColor color = theme::kText);

  /// The icon resources/icons/`name`.svg in one colour, at its own size in the middle of `rect`.
  void DrawIcon(std::string_view name, const KvRect& rect, KvColor color = theme::kTextMuted);

  /// The same with its top left corner at `origin`.
  void DrawIconAt(std::string_view name, KvPoint origin, KvColor color = theme::kTextMuted);

  /// Undoes `Clip` and `Translate` when the answer goes out of scope.
  auto Save() {
    SaveState();
    return OnScopeExit([this] { RestoreState(); });
  }
  void Clip(const KvRect& rect);
  void Translate(KvPoint offset);

  /// What lies outside need not be drawn.
  KvRect GetClip() const;

  /// For the host's own drawing.
  _cairo* Context() const { return context_; }

  /// Of the surface that it draws on, each way: more than 1 on a screen of high density.
  KvReal PixelsPerUnit() const;

 private:
  void SaveState();
  void RestoreState();

  _cairo* context_;
};

/// The width that `Painter::DrawGlyphs` would answer.
KvReal MeasureGlyphs(std::span<const GlyphID> glyphs, const FontInstance& font);

/// Where a glyph's ink begins and ends along the line, from the point that it is drawn at. A swash or a tail can
/// reach past the advance, or begin before the point. Both are 0 for a glyph without ink or a font that cannot be read.
struct GlyphInk {
  KvReal left = 0;
  KvReal right = 0;
};
GlyphInk MeasureGlyphInk(GlyphID glyph, const FontInstance& font);

/// The font and the point on the line that draw `glyph` at `origin`, unless its ink would then reach outside `first`
/// to `last`, as a swash's tail can: then the ink is moved inside, and drawn smaller where it is wider than that.
struct FittedGlyph {
  FontInstance font;
  KvReal origin = 0;
};
FittedGlyph FitGlyphBetween(GlyphID glyph, const FontInstance& font, KvReal origin, KvReal first, KvReal last);

/// Gives icons the numbers by which widgets' resource identifiers name them. Define it at namespace scope.
struct IconTable {
  IconTable(std::initializer_list<std::pair<RsrcID, std::string_view>> icons);

  /// Empty for an unknown number.
  static std::string_view NameOf(RsrcID id);
};

}  // namespace qynui
