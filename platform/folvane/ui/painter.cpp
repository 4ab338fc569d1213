/*
 * Draws shapes, text and icons through cairo and measures text for layout. Interface text is split
 * into runs by the first built-in font that has each character, shaped, and kept in a cache that
 * measuring and drawing share, so both agree on widths. Text in a document's own font goes through
 * a face opened for that font instead. Icons are masks rendered at the screen's scale and set on
 * whole pixels. The caches are plain static variables without locks, so all of this belongs on one
 * thread.
 */
#include "folvane/ui/painter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "folvane/fonts/face.h"
#include "folvane/ui/icons.h"

namespace qynui {
namespace {

void SetColor(cairo_t* context, KvColor color) {
  cairo_set_source_rgba(context, color.red, color.green, color.blue, color.alpha);
}

// The radius is held to half the shorter side: a rectangle of 40 by 10 with radius 8 gets 5. With
// no radius left it is a plain rectangle.
void AddRect(cairo_t* context, const KvRect& rect, KvReal radius) {
  radius = std::min({radius, rect.Width() / 2, rect.Height() / 2});
  if (radius <= 0) return cairo_rectangle(context, rect.left, rect.top, rect.Width(), rect.Height());

  constexpr KvReal kQuarter = std::numbers::pi / 2;
  const KvRect centres = rect.Inset(radius, radius);
  // Without a new sub-path cairo would draw a line from the current point to the first arc. The
  // straight sides need no calls, as each arc is joined to the end of the one before.
  cairo_new_sub_path(context);
  cairo_arc(context, centres.right, centres.bottom, radius, 0, kQuarter);
  cairo_arc(context, centres.left, centres.bottom, radius, kQuarter, 2 * kQuarter);
  cairo_arc(context, centres.left, centres.top, radius, 2 * kQuarter, 3 * kQuarter);
  cairo_arc(context, centres.right, centres.top, radius, 3 * kQuarter, 4 * kQuarter);
  cairo_close_path(context);
}

struct InterfaceFontFile {
  const char* upright;
  const char* italic;
};

/// The interface has its fonts whatever is installed, as a system's does. Later ones fill the gaps of earlier ones.
constexpr InterfaceFontFile kInterfaceFontFiles[] = {
    {"/usr/share/fonts/truetype/inter-vf/Inter-roman.var.ttf",
     "/usr/share/fonts/truetype/inter-vf/Inter-italic.var.ttf"},
    {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Oblique.ttf"},
    {"/usr/share/fonts/opentype/ipafont-mincho/ipamp.ttf", "/usr/share/fonts/opentype/ipafont-mincho/ipamp.ttf"},
};

Face* InterfaceFace(std::size_t index, const TextStyle& style) {
  constexpr Fixed kBoldWeight = 600 * kFixedOne;
  // The optional tells a face not yet tried from one that failed to open, which stays null and is
  // not tried again. Faces are kept until the program ends, so plain pointers to them may be
  // stored.
  static std::optional<std::shared_ptr<Face>> faces[std::size(kInterfaceFontFiles)][2][2];
  auto& face = faces[index][style.bold][style.italic];
  if (!face) {
    const InterfaceFontFile& file = kInterfaceFontFiles[index];
    // Only the first font is given a bold weight; bold characters taken from a later one have its
    // regular weight.
    face = Face::FromBytes(Face::MapFile(style.italic ? file.italic : file.upright), 0,
                           style.bold && index == 0 ? DesignVector{kBoldWeight} : DesignVector());
    if (*face) (*face)->EnableHinting();
  }
  return face->get();
}

Face* InterfaceFaceFor(char32_t character, const TextStyle& style) {
  for (std::size_t i = 0; i < std::size(kInterfaceFontFiles); ++i) {
    if (Face* face = InterfaceFace(i, style); face && face->GlyphOf(character) != kMissingGlyph) return face;
  }
  // No font has the character, so the first one draws its sign for a missing glyph. This is null
  // if that font did not open.
  return InterfaceFace(0, style);
}

struct ShapedLine {
  // A run of characters in one face, `x` units from the start of the line. The face belongs to the
  // cache in InterfaceFace.
  struct Piece {
    Face* face;
    KvReal x;
    std::vector<PlacedGlyph> glyphs;
  };

  std::vector<Piece> pieces;
  KvReal width = 0;
};

/// The same few texts are drawn over and over. The answer is valid until the next call.
const ShapedLine& ShapeInterfaceText(const std::string& utf8, const TextStyle& style) {
  constexpr std::size_t kLinesKept = 2048;
  static std::unordered_map<std::string, ShapedLine> lines;
  // The whole cache is dropped when full, which is why a returned reference holds only until the
  // next call.
  if (lines.size() >= kLinesKept) lines.clear();
  // The key is the size in hundredths, two letters for the style, then the text: "OK" in upright
  // bold at 13 is "1300buOK". Colour and alignment are left out because they do not change the
  // shapes. A new field of TextStyle that does change them must be added here.
  const auto [entry, isNew] = lines.try_emplace(std::to_string(std::lround(style.size * 100)) +
                                                (style.bold ? 'b' : 'r') + (style.italic ? 'i' : 'u') + utf8);
  ShapedLine& line = entry->second;
  if (!isNew) return line;

  const std::u32string text = ToUtf32(utf8);
  // Each round takes the longest run that shares a face. The first character always matches its
  // own face, so the loop moves on. A run without a face is skipped and adds no width.
  for (std::size_t start = 0, end = 0; start < text.size(); start = end) {
    Face* face = InterfaceFaceFor(text[start], style);
    while (end < text.size() && InterfaceFaceFor(text[end], style) == face) ++end;
    if (!face) continue;
    line.pieces.push_back({face, line.width});
    line.width +=
        face->Shape(std::u32string_view(text).substr(start, end - start), style.size, line.pieces.back().glyphs);
  }
  return line;
}

/// Of the scripts that set no blanks between words, as Japanese and Chinese, with their punctuation and full-width
/// forms.
bool IsSetWithoutBlanks(char32_t character) {
  return (character >= 0x2E80 && character <= 0x9FFF) || (character >= 0xF900 && character <= 0xFAFF) ||
         (character >= 0xFF00 && character <= 0xFFEF);
}

/// Whether a line may end between two characters with no blank between them: beside Japanese text, but never before a
/// comma, a full stop, a closing bracket or a small kana, nor after an opening bracket.
bool MayBreakBetween(char32_t before, char32_t after) {
  constexpr std::u32string_view kNeverFirst =
      U"、。，．・：；？！ー）」』】〕〉》ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ)]},.:;!?";
  constexpr std::u32string_view kNeverLast = U"（「『【〔〈《([{";
  if (kNeverFirst.find(after) != std::u32string_view::npos || kNeverLast.find(before) != std::u32string_view::npos)
    return false;
  return IsSetWithoutBlanks(before) || IsSetWithoutBlanks(after);
}

/// The longest start of `text` that fits together with `ending`.
std::size_t FittingLength(std::u32string_view text, std::string_view ending, KvReal width, const TextStyle& style) {
  // A binary search in which `fits` is known to fit and `tooLong` is not. If 5 of 8 characters
  // fit, it tries 4, 6 and 5 and ends with 5 and 6. Zero is never measured, so it is the answer
  // even where `ending` alone is too wide.
  std::size_t fits = 0;
  for (std::size_t tooLong = text.size() + 1; tooLong - fits > 1;) {
    const std::size_t middle = (fits + tooLong) / 2;
    (MeasureText(ToUtf8(text.substr(0, middle)).append(ending), style) <= width ? fits : tooLong) = middle;
  }
  return fits;
}

KvString Shortened(const KvString& text, KvReal width, const TextStyle& style) {
  constexpr std::string_view kEllipsis = "…";
  constexpr KvReal kSlack = 0.5;
  // The slack keeps a text whole in a rectangle that rounding has made a trifle narrower than it.
  if (MeasureText(text, style) <= width + kSlack) return text;
  const std::u32string characters = ToUtf32(text.Translated().Utf8());
  return ToUtf8(characters.substr(0, FittingLength(characters, kEllipsis, width, style))).append(kEllipsis);
}

// Sets the glyphs side by side by their own advances, with no shaping or kerning. An advance of
// 1024 in a font of 2048 units to the em is 6 at size 12. The places are appended to `placed`.
KvReal LineUp(const Face& face, std::span<const GlyphID> glyphs, KvReal size, std::vector<PlacedGlyph>& placed) {
  KvReal x = 0;
  for (const GlyphID glyph : glyphs) {
    placed.push_back({glyph, {x, 0}});
    x += hb_font_get_glyph_h_advance(face.Shaper(), glyph) * size / face.UnitsPerEm();
  }
  return x;
}

void DrawFrom(cairo_t* context, Face& face, std::span<const PlacedGlyph> glyphs, KvReal size, KvPoint origin,
              KvColor color) {
  cairo_save(context);
  SetColor(context, color);
  cairo_translate(context, origin.x, origin.y);
  face.Draw(context, glyphs, size);
  cairo_restore(context);
}

/// `mask` was rendered at `scale` pixels to the unit.
void MaskOnWholePixels(cairo_t* context, cairo_surface_t* mask, KvPoint origin, KvReal scale, KvColor color) {
  // On whole pixels of the screen, which need not be whole units.
  constexpr KvReal kSlack = 1e-6;
  cairo_user_to_device(context, &origin.x, &origin.y);
  // The mask has the screen's resolution, so anywhere but on a whole pixel it would be blurred. At
  // scale 1.5, 10.5 units are 15.75 pixels, which become 15 and so 10 units. The slack stops a
  // rounding error just below a whole pixel from costing a full one.
  origin = {std::floor(origin.x * scale + kSlack) / scale, std::floor(origin.y * scale + kSlack) / scale};
  cairo_device_to_user(context, &origin.x, &origin.y);
  SetColor(context, color);
  cairo_mask_surface(context, mask, origin.x, origin.y);
}

}  // namespace

KvReal MeasureText(const KvString& text, const TextStyle& style) {
  return ShapeInterfaceText(text.Translated().Utf8(), style).width;
}

KvReal MeasureGlyphs(std::span<const GlyphID> glyphs, const FontInstance& font) {
  const auto face = Face::Open(font.font, font.axes);
  std::vector<PlacedGlyph> placed;
  return face ? LineUp(*face, glyphs, font.size, placed) : 0;
}

GlyphInk MeasureGlyphInk(GlyphID glyph, const FontInstance& font) {
  const auto face = Face::Open(font.font, font.axes);
  hb_glyph_extents_t extents{};
  if (!face || !hb_font_get_glyph_extents(face->Shaper(), glyph, &extents)) return {};
  const KvReal perUnit = font.size / face->UnitsPerEm();
  // The ink's left and right edges, measured from the glyph's origin and not from its advance.
  return {extents.x_bearing * perUnit, (extents.x_bearing + extents.width) * perUnit};
}

// Leaves a glyph alone if its ink lies between `first` and `last`, moves it if it would fit, and
// shrinks it only if it is too wide. Ink from -1 to 19 between 0 and 10 is halved to -0.5 to 9.5,
// and origin 0 becomes 0.5, so the ink fills the space exactly.
FittedGlyph FitGlyphBetween(GlyphID glyph, const FontInstance& font, KvReal origin, KvReal first, KvReal last) {
  GlyphInk ink = MeasureGlyphInk(glyph, font);
  if (origin + ink.left >= first && origin + ink.right <= last) return {font, origin};
  FontInstance fitted = font;
  if (const KvReal width = ink.right - ink.left; width > last - first) {
    const KvReal shrink = (last - first) / width;
    fitted.size *= shrink;
    ink = {ink.left * shrink, ink.right * shrink};
  }
  return {fitted, std::max(first - ink.left, std::min(origin, last - ink.right))};
}

// Breaks at line feeds and, where a paragraph is too wide, at the last blank or permitted place
// that fits. An empty text gives no lines, two line feeds in a row give an empty line, and one at
// the very end adds none.
std::vector<KvString> WrapText(const KvString& text, KvReal width, const TextStyle& style) {
  const std::u32string characters = ToUtf32(text.Translated().Utf8());
  std::vector<KvString> lines;
  for (std::u32string_view rest = characters; !rest.empty();) {
    const std::u32string_view paragraph = rest.substr(0, rest.find(U'\n'));
    std::size_t length = FittingLength(paragraph, "", width, style);
    if (length < paragraph.size()) {
      // Walks back from the first character that does not fit. For "aaa bbb" with room for 5 it
      // goes from 5 to the blank at 3, and the line is "aaa".
      std::size_t end = length;
      while (end > 0 && paragraph[end] != U' ' && !MayBreakBetween(paragraph[end - 1], paragraph[end])) --end;
      // A word wider than the line is cut where it stops fitting. At least one character is taken,
      // or the loop would never end.
      length = end == 0 ? std::max<std::size_t>(length, 1) : end;
    }
    lines.emplace_back(ToUtf8(rest.substr(0, length)));
    rest.remove_prefix(length);
    // The blank or line feed at the break belongs to neither line.
    if (rest.starts_with(U' ') || rest.starts_with(U'\n')) rest.remove_prefix(1);
  }
  return lines;
}

void Painter::FillRect(const KvRect& rect, KvColor color, KvReal radius) {
  if (rect.IsEmpty()) return;
  SetColor(context_, color);
  AddRect(context_, rect, radius);
  cairo_fill(context_);
}

void Painter::StrokeRect(const KvRect& rect, KvColor color, KvReal radius, KvReal width) {
  SetColor(context_, color);
  // Cairo centres a stroke on its path, so the path lies half the width inside and the outer edge
  // meets `rect`. The radius shrinks by as much to keep the outer corner at the one asked for.
  AddRect(context_, rect.Inset(width / 2, width / 2), radius - width / 2);
  cairo_set_line_width(context_, width);
  cairo_stroke(context_);
}

void Painter::DrawLine(KvPoint from, KvPoint to, KvColor color, KvReal width) {
  SetColor(context_, color);
  cairo_move_to(context_, from.x, from.y);
  cairo_line_to(context_, to.x, to.y);
  cairo_set_line_width(context_, width);
  cairo_stroke(context_);
}

void Painter::DrawText(const KvString& text, const KvRect& rect, const TextStyle& style) {
  constexpr KvReal kHalfCapHeight = 0.36;
  if (text.IsEmpty() || rect.IsEmpty()) return;
  const KvString fitted = Shortened(text, rect.Width(), style);
  // What is left over goes before the text: in 100 units a text of 60 starts at 0, 20 or 40 for
  // left, centre and right.
  const KvReal spare = style.align == Align::kLeft ? 0 : rect.Width() - MeasureText(fitted, style);
  const KvReal x = rect.left + (style.align == Align::kCenter ? std::round(spare / 2) : spare);
  // The baseline lies 0.36 of the size below the middle, which centres capital letters: at size 10
  // in a rectangle 20 high it is at 13.6.
  DrawTextAt(fitted, {x, rect.Center().y + style.size * kHalfCapHeight}, style);
}

KvReal Painter::DrawTextAt(const KvString& text, KvPoint origin, const TextStyle& style) {
  // Nothing in the loop may measure or shape other interface text, since that could clear the
  // cache that `line` refers to.
  const ShapedLine& line = ShapeInterfaceText(text.Translated().Utf8(), style);
  for (const auto& [face, x, glyphs] : line.pieces)
    DrawFrom(context_, *face, glyphs, style.size, origin + KvPoint{x, 0}, style.color);
  return line.width;
}

KvReal Painter::DrawInFont(std::u32string_view text, const FontInstance& font, KvPoint origin, KvColor color) {
  const auto face = Face::Open(font.font, font.axes);
  if (!face) return 0;
  std::vector<PlacedGlyph> glyphs;
  const KvReal width = face->Shape(text, font.size, glyphs);
  DrawFrom(context_, *face, glyphs, font.size, origin, color);
  return width;
}

KvReal Painter::DrawGlyphs(std::span<const GlyphID> glyphs, const FontInstance& font, KvPoint origin, KvColor color) {
  const auto face = Face::Open(font.font, font.axes);
  if (!face) return 0;
  std::vector<PlacedGlyph> placed;
  const KvReal width = LineUp(*face, glyphs, font.size, placed);
  DrawFrom(context_, *face, placed, font.size, origin, color);
  return width;
}

void Painter::DrawIcon(std::string_view name, const KvRect& rect, KvColor color) {
  if (name.empty()) return;
  const KvReal scale = PixelsPerUnit();
  cairo_surface_t* mask = IconMask(name, scale);
  // The mask's size is in pixels and is divided back into units, so 25 pixels at scale 1.25 are
  // centred as 20 units.
  const KvRect place =
      rect.Centered({cairo_image_surface_get_width(mask) / scale, cairo_image_surface_get_height(mask) / scale});
  MaskOnWholePixels(context_, mask, place.Origin(), scale, color);
}

void Painter::DrawIconAt(std::string_view name, KvPoint origin, KvColor color) {
  if (name.empty()) return;
  const KvReal scale = PixelsPerUnit();
  MaskOnWholePixels(context_, IconMask(name, scale), origin, scale, color);
}

KvReal Painter::PixelsPerUnit() const {
  double x = 1, y = 1;
  // Asks the surface being drawn to, which may be a group and not the window's. Scaling in the
  // context's own matrix is not counted.
  cairo_surface_get_device_scale(cairo_get_group_target(context_), &x, &y);
  return x;
}

void Painter::SaveState() { cairo_save(context_); }

void Painter::RestoreState() { cairo_restore(context_); }

// Narrows the current clip and cannot widen it; only restoring a saved state does. Negative sizes
// are raised to zero because cairo would take them as a rectangle on the other side of the corner.
void Painter::Clip(const KvRect& rect) {
  cairo_rectangle(context_, rect.left, rect.top, std::max(rect.Width(), 0.0), std::max(rect.Height(), 0.0));
  cairo_clip(context_);
}

void Painter::Translate(KvPoint offset) { cairo_translate(context_, offset.x, offset.y); }

// The answer is in current coordinates, so it shifts with Translate.
KvRect Painter::GetClip() const {
  KvRect clip;
  cairo_clip_extents(context_, &clip.left, &clip.top, &clip.right, &clip.bottom);
  return clip;
}

}  // namespace qynui
