/*
 * Paints an already composed story with cairo and changes nothing in the composition. Each line is
 * drawn in three passes, underlines, glyphs, then strike-throughs and kenten, while missing font
 * marks have their own entry point. Lines are first filtered against the clip; decorations and
 * marks then go stretch by stretch, but glyphs come straight from the paragraph's list. Lines
 * count positions from the start of the story and paragraphs from their own start, so a line's
 * offset is subtracted before looking into its paragraph. The y axis points down, so whatever is
 * raised has its height subtracted.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "folvane/text/colors.h"
#include "folvane/text/composition.h"

namespace {

constexpr KvColor kInk = KvColor::Hex(0x000000);
constexpr KvColor kMissingFontMark = KvColor::Hex(0xFFD0DC);
constexpr KvReal kPi = std::numbers::pi;

// Lets underline and strike-through share their drawing code. The constants below fill it by
// position, so two neighbours of the same type, such as weight and offset, could be swapped
// without a compile error.
struct StrokeAttributes {
  AttributeKey<bool> on;
  AttributeKey<KvReal> weight, offset;
  AttributeKey<std::int32_t> type;
  AttributeKey<UID> color;
  AttributeKey<KvReal> tint;
  AttributeKey<UID> gapColor;
  AttributeKey<KvReal> gapTint;
};

constexpr StrokeAttributes kUnderline{attr::kUnderline,         attr::kUnderlineWeight, attr::kUnderlineOffset,
                                      attr::kUnderlineType,     attr::kUnderlineColor,  attr::kUnderlineTint,
                                      attr::kUnderlineGapColor, attr::kUnderlineGapTint};
constexpr StrokeAttributes kStrikeThrough{
    attr::kStrikeThrough,      attr::kStrikeThroughWeight, attr::kStrikeThroughOffset,   attr::kStrikeThroughType,
    attr::kStrikeThroughColor, attr::kStrikeThroughTint,   attr::kStrikeThroughGapColor, attr::kStrikeThroughGapTint};

void SetColor(cairo_t* context, KvColor color) {
  cairo_set_source_rgba(context, color.red, color.green, color.blue, color.alpha);
}

void Fill(cairo_t* context, const KvRect& rect, KvColor color) {
  SetColor(context, color);
  cairo_rectangle(context, rect.left, rect.top, rect.Width(), rect.Height());
  cairo_fill(context);
}

// Thins a colour towards white: at 40 percent a component of 0.5 becomes 1 + 0.4 * (0.5 - 1) =
// 0.8. Percentages are clamped to 0 to 100, alpha stays as it is, and a colour that is not found
// counts as ink.
KvColor Tinted(UID uid, KvReal percent) {
  const auto found = FindColor(uid);
  const KvColor full = found ? found->color : kInk;
  const auto mix = [&](KvReal component) { return std::lerp(1.0, component, std::clamp(percent / 100, 0.0, 1.0)); };
  return {mix(full.red), mix(full.green), mix(full.blue), full.alpha};
}

KvReal Radians(KvReal degrees) { return degrees * kPi / 180; }

/// Scales and skews about the glyph's origin, then turns about its middle.
KvMatrix ShapeOf(const AttributeRun& run, KvPoint middle) {
  const KvMatrix scale = KvMatrix::Scale(run[attr::kHorizontalScale], run[attr::kVerticalScale]);
  // The skew follows the scale, so its angle holds for the scaled glyph. It is negated because y
  // is negative above the baseline: at 45 degrees a point 10 above moves 10 to the right.
  const KvMatrix upright = scale.Then({.c = -std::tan(Radians(run[attr::kSkew]))});
  const KvReal angle = -Radians(run[attr::kRotation]);
  if (angle == 0) return upright;
  const KvMatrix turn{std::cos(angle), std::sin(angle), -std::sin(angle), std::cos(angle), middle.x, middle.y};
  // Brings the middle to the origin; the turn's own translation then puts it back, so that this
  // point stays in place.
  return upright.Then({.e = -middle.x, .f = -middle.y}).Then(turn);
}

struct KentenMark {
  enum class Shape { kSesame, kCircle, kTriangle };
  Shape shape;
  KvReal radius;  ///< In em.
  bool filled;
  enum class Inner { kNone, kDot, kRing } inner = Inner::kNone;
};

/// By kind, from 1. The kind after these is the custom one.
constexpr std::array<KentenMark, 10> kKentenMarks{{
    {KentenMark::Shape::kSesame, 0.13, true},
    {KentenMark::Shape::kSesame, 0.13, false},
    {KentenMark::Shape::kCircle, 0.16, false, KentenMark::Inner::kDot},
    {KentenMark::Shape::kCircle, 0.15, true},
    {KentenMark::Shape::kCircle, 0.08, true},
    {KentenMark::Shape::kCircle, 0.18, false, KentenMark::Inner::kRing},
    {KentenMark::Shape::kTriangle, 0.17, true},
    {KentenMark::Shape::kTriangle, 0.17, false},
    {KentenMark::Shape::kCircle, 0.15, false},
    {KentenMark::Shape::kCircle, 0.08, false},
}};

/// Around the origin, for a size of 1.
void DrawMark(cairo_t* context, const KentenMark& mark) {
  constexpr KvReal kSesameTilt = kPi / 4;
  constexpr KvReal kSesameThinness = 0.55;  ///< its width over its length
  constexpr KvReal kOutline = 0.03;         ///< In em.
  // Only the path is built under the tilt and flattening. Restoring drops the transform but keeps
  // the path, so the outline is equally thick all round.
  cairo_save(context);
  if (mark.shape == KentenMark::Shape::kSesame) {
    cairo_rotate(context, kSesameTilt);
    cairo_scale(context, 1, kSesameThinness);
  }
  if (mark.shape == KentenMark::Shape::kTriangle) {
    // The first call finds no current point and acts as a move, so the path must be empty on
    // entry. The angle -90 is the tip at the top.
    for (const KvReal angle : {-90.0, 30.0, 150.0})
      cairo_line_to(context, mark.radius * std::cos(Radians(angle)), mark.radius * std::sin(Radians(angle)));
  } else {
    cairo_arc(context, 0, 0, mark.radius, 0, 2 * kPi);
  }
  cairo_close_path(context);
  cairo_restore(context);

  cairo_set_line_width(context, kOutline);
  (mark.filled ? cairo_fill : cairo_stroke)(context);
  if (mark.inner == KentenMark::Inner::kNone) return;
  // The fill or stroke above has consumed the outer path, so no line joins it to this arc.
  cairo_arc(context, 0, 0, mark.radius / 2, 0, 2 * kPi);
  (mark.inner == KentenMark::Inner::kDot ? cairo_fill : cairo_stroke)(context);
}

}  // namespace

void DrawStroke(cairo_t* context, const KvRect& band, std::int32_t type, KvColor color, KvColor gap) {
  constexpr KvReal kThinnestPattern = 0.25;
  // In weights, the height of the band.
  constexpr KvReal kDoubleLine = 1.0 / 3;
  constexpr KvReal kWaveHalfLength = 1.5;
  constexpr KvReal kWaveLine = 0.4;
  constexpr KvReal kDash = 3;
  constexpr KvReal kDashGap = 2;
  const KvReal weight = band.Height();
  if (band.IsEmpty()) return;
  // A pattern would be lost in a very thin band: one 0.2 high is drawn solid whatever its type.
  if (type == stroke::kSolid || weight < kThinnestPattern) return Fill(context, band, color);

  Fill(context, band, gap);
  if (type == stroke::kDouble) {
    // With a weight of 3, each line is 1 high and a gap of 1 stays between them.
    Fill(context, {band.left, band.top, band.right, band.top + kDoubleLine * weight}, color);
    Fill(context, {band.left, band.bottom - kDoubleLine * weight, band.right, band.bottom}, color);
    return;
  }

  cairo_save(context);
  // A wave and a round dot swing out of the band by up to a weight.
  cairo_rectangle(context, band.left, band.top - weight, band.Width(), band.Height() + 2 * weight);
  // Clipping also cuts off the last half wave or dot at the right edge, and it clears the
  // rectangle from the path before the stroke begins.
  cairo_clip(context);
  SetColor(context, color);
  const KvReal y = band.Center().y;
  // A dot is centred on its place in the line, so the first one starts half a weight in to touch
  // the left edge.
  cairo_move_to(context, band.left + (type == stroke::kDotted ? weight / 2 : 0), y);
  if (type == stroke::kWavy) {
    const KvReal half = kWaveHalfLength * weight;
    // Lays whole half waves until the width is covered. With a weight of 2 each is 3 long, so a
    // width of 10 takes four and the last 2 units are clipped.
    for (int i = 0; i * half < band.Width(); ++i) {
      const KvReal swing = i % 2 == 0 ? -weight / 2 : weight / 2;
      cairo_rel_curve_to(context, half / 3, swing, 2 * half / 3, swing, half, 0);
    }
    cairo_set_line_width(context, kWaveLine * weight);
  } else {
    // A dash of no length with round caps is drawn as a dot as wide as the line. At a weight of 2
    // the dots are centred at 1, 5, 9 and so on from the left. Types not handled above get dashes.
    const auto dashes =
        type == stroke::kDotted ? std::array{0.0, kDashGap * weight} : std::array{kDash * weight, kDashGap * weight};
    cairo_set_dash(context, dashes.data(), dashes.size(), 0);
    cairo_set_line_cap(context, type == stroke::kDotted ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
    cairo_set_line_width(context, weight);
    cairo_line_to(context, band.right, y);
  }
  cairo_stroke(context);
  cairo_restore(context);
}

template <class Visit>
void Composition::ForEachLineInClip(cairo_t* context, Visit visit) const {
  KvRect clip;
  cairo_clip_extents(context, &clip.left, &clip.top, &clip.right, &clip.bottom);
  for (const Line& line : lines_) {
    // Glyphs may leave their box, so a line at 100 with a reach of 4 is still drawn for a clip
    // that ends at 97. The loop goes on after a miss because the reach belongs to each line.
    if (line.bottom + line.reach < clip.top || line.top - line.reach > clip.bottom) continue;
    visit(line);
  }
}

template <class Visit>
void Composition::ForEachStretch(const Line& line, Visit visit) {
  for (TextIndex start = line.range.start, end = 0; start < line.range.end; start = end) {
    const Character& character = CharacterAt(line, start);
    const ShapedItem* item = character.item;
    // Run and item both end in paragraph positions, hence the offset. With offset 100, a run to 8,
    // an item to 5 and a line to 107, the stretches end at 105 and then at 107 or earlier. A
    // paragraph end has no item and takes one position.
    end = item ? line.offset + std::min(character.run->range.end, item->range.end) : start + 1;
    end = std::min(end, line.range.end);
    visit(RangeData{start, end}, character);
  }
}

void Composition::Draw(cairo_t* context) const {
  ForEachLineInClip(context, [&](const Line& line) {
    DrawDecorations(context, line, /*aboveText=*/false);
    DrawGlyphs(context, line);
    DrawDecorations(context, line, /*aboveText=*/true);
  });
}

void Composition::DrawMissingFontMarks(cairo_t* context) const {
  ForEachLineInClip(context, [&](const Line& line) {
    ForEachStretch(line, [&](RangeData stretch, const Character& first) {
      // A stretch lies within one line, so its first rectangle is the one to fill.
      if (first.item && first.item->face && first.item->substituted)
        Fill(context, RectsOf(stretch).front(), kMissingFontMark);
    });
  });
}

void Composition::DrawGlyphs(cairo_t* context, const Line& line) const {
  constexpr KvReal kPivotHeight = 1.0 / 3;  ///< Above the baseline, in em: a glyph turns and leans about it.
  // Underlines drawn just before leave their own colour on the context, so the ink has to be set
  // again.
  SetColor(context, kInk);
  const Paragraph& paragraph = *line.paragraph;
  const RangeData range{line.range.start - line.offset, line.range.end - line.offset};
  // The binary search relies on the glyphs being sorted by their character's index.
  const auto first = std::ranges::lower_bound(paragraph.glyphs, range.start, {}, &Glyph::index);
  for (auto glyph = first; glyph != paragraph.glyphs.end() && glyph->index < range.end; ++glyph) {
    const Character& character = paragraph.characters[glyph->index];
    const PlacedGlyph placed{glyph->placed.id, glyph->placed.origin + KvPoint{character.x, line.baseline}};
    // Glyphs go one at a time because each turns about its own middle: an advance of 12 at size 12
    // gives the point (6, -4).
    glyph->item->face->Draw(context, {&placed, 1}, glyph->size,
                            ShapeOf(*character.run, {glyph->advance / 2, -glyph->size * kPivotHeight}));
  }
}

void Composition::DrawDecorations(cairo_t* context, const Line& line, bool aboveText) const {
  constexpr KvReal kAutoStrikeThroughHeight = 1.0 / 3;  ///< Above the baseline, in em.
  ForEachStretch(line, [&](RangeData stretch, const Character& first) {
    const AttributeRun& run = *first.run;
    const ShapedItem* item = first.item;
    if (!item || !item->face) return;

    const KvRect box = RectsOf(stretch).front();
    // Kenten come before the switch below is tested, as they do not depend on strike-through.
    if (aboveText) DrawKenten(context, line, stretch);

    const StrokeAttributes& keys = aboveText ? kStrikeThrough : kUnderline;
    if (!run[keys.on]) return;
    const KvReal size = run[attr::kPointSize];
    const auto chosenOr = [&](AttributeKey<KvReal> key, KvReal automatic) {
      return IsNear(run[key], kAutoStroke) ? automatic : run[key];
    };
    const KvReal weight = chosenOr(keys.weight, size * item->face->Underline().thickness);
    // A strike-through offset counts upwards and an underline offset downwards. At size 12 the
    // automatic strike-through gives -4; with a baseline at 100 and a shift of 3, y is 93.
    const KvReal down = aboveText ? -chosenOr(keys.offset, size * kAutoStrikeThroughHeight)
                                  : chosenOr(keys.offset, size * item->face->Underline().position);
    const KvReal y = line.baseline - run[attr::kBaselineShift] + down;
    DrawStroke(context, {box.left, y - weight / 2, box.right, y + weight / 2}, run[keys.type],
               Tinted(run[keys.color], run[keys.tint]), Tinted(run[keys.gapColor], run[keys.gapTint]));
  });
}

void Composition::DrawKenten(cairo_t* context, const Line& line, RangeData range) const {
  constexpr KvReal kHeightAboveBaseline = 1.08;
  // A custom mark is a character, in em.
  constexpr KvReal kCustomMarkSize = 0.5;
  constexpr KvReal kCustomMarkDrop = 1.0 / 6;
  const Character& first = CharacterAt(line, range.start);
  const AttributeRun& run = *first.run;
  const std::int32_t kind = run[attr::kKentenKind];
  if (kind <= 0) return;

  const KvReal size = run[attr::kPointSize];
  // The caller must have ruled out a stretch without an item or a face.
  Face& face = *first.item->face;
  // A strike-through on an earlier stretch may have changed the colour.
  SetColor(context, kInk);
  for (TextIndex i = range.start; i < range.end; ++i) {
    if (line.paragraph->text[i - line.offset] == U' ') continue;
    const Character& character = CharacterAt(line, i);
    cairo_save(context);
    cairo_translate(context, character.x + character.width / 2,
                    line.baseline - run[attr::kBaselineShift] - size * kHeightAboveBaseline);
    // Kinds 1 to 10 index the table from 0; higher ones take the run's own character.
    if (kind <= std::ssize(kKentenMarks)) {
      cairo_scale(context, size, size);
      DrawMark(context, kKentenMarks[kind - 1]);
    } else {
      std::vector<PlacedGlyph> mark;
      const KvReal markSize = size * kCustomMarkSize;
      const KvReal width = face.Shape(ToUtf32(run[attr::kKentenCharacter].Utf8()), markSize, mark);
      // Table marks are centred on the origin, but a character starts at its left on the baseline.
      // It is moved back by half its width and down, by 2 at size 12.
      cairo_translate(context, -width / 2, size * kCustomMarkDrop);
      face.Draw(context, mark, markSize);
    }
    cairo_restore(context);
  }
}
