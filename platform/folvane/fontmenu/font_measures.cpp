/*
 * Measures the shapes of a font's letters with FreeType, as input for judging its class and look.
 * Measure maps the font file, opens a face on it, reads the OS/2 table and then cuts straight
 * lines through the outlines of a few letters. Glyph turns an outline into short straight edges
 * and reports where a line runs through ink; the Measure functions derive stems, serifs, contrast
 * and proportions from those runs. Most results are divided by the height of the "H", so they do
 * not depend on the font's units.
 */
#include "folvane/fontmenu/font_measures.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

#include "folvane/fonts/face.h"
#include "os/file_system.h"

namespace {

/// Where a straight line runs through ink.
struct Run {
  // A run left at its defaults has no length, which stands for no ink found.
  double from = 0;
  double to = 0;

  double Length() const { return to - from; }
  double Middle() const { return std::midpoint(from, to); }
};

/// A glyph's outline as straight edges, in font units with y upwards.
class Glyph {
 public:
  /// Blank when the font lacks the character.
  Glyph(FT_Face face, char32_t character) {
    const FT_UInt index = FT_Get_Char_Index(face, character);
    // Unscaled loading gives font units. Each load replaces the face's single glyph slot, so the
    // outline has to be traced before another glyph is loaded.
    if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE) != 0) return;
    if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return;
    advance_ = face->glyph->advance.x;
    Trace(face->glyph->outline);
    if (edges_.empty()) return;

    // Looking at the ends of edges is enough, because FreeType closes every contour and so each
    // start is also some edge's end.
    low_ = high_ = edges_.front().to;
    for (const auto& [from, to] : edges_) {
      low_ = {std::min(low_.x, to.x), std::min(low_.y, to.y)};
      high_ = {std::max(high_.x, to.x), std::max(high_.y, to.y)};
    }
  }

  bool IsBlank() const { return edges_.empty(); }
  double Advance() const { return advance_; }
  double Right() const { return high_.x; }
  double Top() const { return high_.y; }
  double Bottom() const { return low_.y; }
  KvPoint Center() const { return {std::midpoint(low_.x, high_.x), std::midpoint(low_.y, high_.y)}; }

  /// The ink along the line through `origin`, as distances from it in the direction `angle`.
  std::vector<Run> Cut(KvPoint origin, double angle) const {
    // Turns the outline so that the cutting line becomes the horizontal axis; an edge then crosses
    // it where y changes sign.
    const KvPoint along{std::cos(angle), std::sin(angle)};
    const auto turn = [&](KvPoint point) {
      const KvPoint p = point - origin;
      return KvPoint{p.x * along.x + p.y * along.y, p.y * along.x - p.x * along.y};
    };
    std::vector<std::pair<double, int>> crossings;
    for (const Edge& edge : edges_) {
      const KvPoint a = turn(edge.from), b = turn(edge.to);
      // A point exactly on the line counts as below it, so a corner there is not counted twice and
      // edges lying along the line are left out. The signs differ, so the divisor is not zero.
      // From y = 30 to y = -10, the crossing is at 30 / 40 = 0.75 of the edge.
      if ((a.y > 0) != (b.y > 0)) crossings.emplace_back(std::lerp(a.x, b.x, a.y / (a.y - b.y)), a.y > 0 ? 1 : -1);
    }
    std::ranges::sort(crossings);

    std::vector<Run> runs;
    // Ink lasts as long as the winding number is not zero, so overlapping contours merge.
    // Crossings at 0, 40, 60 and 100 with directions 1, 1, -1, -1 give a single run from 0 to 100.
    // The first crossing always opens a run, so back() has one to extend.
    for (int winding = 0; const auto& [at, direction] : crossings) {
      if (winding == 0) runs.push_back({at, at});
      winding += direction;
      runs.back().to = at;
    }
    return runs;
  }

  /// The leftmost ink at a height.
  Run FirstAcross(double y) const { return First(Cut({0, y}, 0)); }

  /// The lowest ink above a place.
  Run FirstUpwards(double x) const { return First(Cut({x, 0}, std::numbers::pi / 2)); }

  /// The share of the smallest contour's length that lies in edges of at least `length`.
  double StraightShareOfCounter(double length) const {
    // The smallest contour of an "o" is normally the counter inside it. Contours without length
    // are passed over, which also avoids dividing by zero.
    double shortest = INFINITY, share = 0;
    for (std::size_t i = 0; i < contours_.size(); ++i) {
      const std::size_t end = i + 1 < contours_.size() ? contours_[i + 1] : edges_.size();
      double total = 0, straight = 0;
      for (const auto& [from, to] : std::span(edges_).subspan(contours_[i], end - contours_[i])) {
        const double edge = std::hypot(to.x - from.x, to.y - from.y);
        total += edge;
        if (edge >= length) straight += edge;
      }
      if (total > 0 && total < shortest) shortest = total, share = straight / total;
    }
    return share;
  }

 private:
  // Fine enough that curves do not pass for straight strokes: a round counter 400 units wide,
  // drawn with four curves, becomes 24 edges of about 52 units, while an "o" 500 units high asks
  // for at least 75.
  static constexpr int kEdgesPerCurve = 6;

  struct Edge {
    KvPoint from, to;
  };

  static Run First(const std::vector<Run>& runs) { return runs.empty() ? Run() : runs.front(); }
  static KvPoint ToPoint(const FT_Vector* v) { return {static_cast<double>(v->x), static_cast<double>(v->y)}; }

  int MoveTo(KvPoint point) {
    contours_.push_back(edges_.size());
    pen_ = point;
    return 0;
  }

  int LineTo(KvPoint point) {
    // The old pen position starts the edge, and the pen moves on to its end. Returning 0 tells
    // FreeType to continue.
    edges_.push_back({std::exchange(pen_, point), point});
    return 0;
  }

  template <std::size_t n>
  int CurveThrough(const std::array<KvPoint, n>& controls) {
    for (int step = 1; step <= kEdgesPerCurve; ++step) {
      const double t = static_cast<double>(step) / kEdgesPerCurve;
      // Finds the point at t by repeatedly interpolating between neighbouring controls, for three
      // controls or four alike. It works on a copy, because every step starts from the original
      // ones.
      auto p = controls;
      for (std::size_t order = n - 1; order > 0; --order) {
        for (std::size_t i = 0; i < order; ++i)
          p[i] = {p[i].x + (p[i + 1].x - p[i].x) * t, p[i].y + (p[i + 1].y - p[i].y) * t};
      }
      LineTo(p.front());
    }
    return 0;
  }

  void Trace(FT_Outline& outline) {
    using V = const FT_Vector*;
    static constexpr auto of = [](void* self) -> Glyph& { return *static_cast<Glyph*>(self); };
    const FT_Outline_Funcs steps{
        [](V to, void* self) { return of(self).MoveTo(ToPoint(to)); },
        [](V to, void* self) { return of(self).LineTo(ToPoint(to)); },
        [](V a, V to, void* self) {
          return of(self).CurveThrough(std::array{of(self).pen_, ToPoint(a), ToPoint(to)});
        },
        [](V a, V b, V to, void* self) {
          return of(self).CurveThrough(std::array{of(self).pen_, ToPoint(a), ToPoint(b), ToPoint(to)});
        }};
    FT_Outline_Decompose(&outline, &steps, this);
  }

  std::vector<Edge> edges_;
  std::vector<std::size_t> contours_;  ///< Where each begins in `edges_`.
  KvPoint pen_, low_, high_;
  double advance_ = 0;
};

void ReadTables(FT_Face face, FontMeasures& measures) {
  constexpr int kSubclassBits = 8;
  const auto* table = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  // Fonts without this table keep the default values, which the judgement then treats as nothing
  // stated.
  if (!table) return;
  // The high byte is the class and the low byte the subclass: 2306 is 9 * 256 + 2, so class 9 with
  // subclass 2.
  measures.familyClass = table->sFamilyClass >> kSubclassBits;
  measures.familySubclass = table->sFamilyClass - (measures.familyClass << kSubclassBits);
  measures.panoseKind = table->panose[0];
  measures.panoseSerifStyle = table->panose[1];
}

/// A symbol font puts its symbols where the letters would be, so they must not be measured as letters.
bool StatesSymbols(const FontMeasures& measures) {
  constexpr int kSymbolicClass = 12, kPanosePictorial = 5;
  return measures.familyClass == kSymbolicClass || measures.panoseKind == kPanosePictorial;
}

/// Compares the left stem of an "H" just above the baseline with the same stem higher up.
void MeasureStem(const Glyph& h, FontMeasures& measures) {
  // Heights are shares of the capital height. With capitals of 700 units, the cuts lie at about 8,
  // 154 and 252.
  constexpr double kFootHeight = 0.012, kLowerStem = 0.22, kUpperStem = 0.36, kNearTip = 0.35;
  const double cap = h.Top();
  const Run lower = h.FirstAcross(kLowerStem * cap), upper = h.FirstAcross(kUpperStem * cap);
  const Run foot = h.FirstAcross(kFootHeight * cap);
  // Without ink at this height there is no stem to divide by, so all the stem's measures keep
  // their defaults.
  if (lower.Length() <= 0) return;
  measures.stem = lower.Length() / cap;
  // Sideways shift per unit of height: a stem that moves 10 units between heights 98 apart has a
  // slant of about 0.1.
  measures.slant = (upper.Middle() - lower.Middle()) / ((kUpperStem - kLowerStem) * cap);

  // Half the extra width at the foot is the reach on one side. A foot of 170 on a stem of 90 gives
  // 40, or 0.057 of a capital height of 700.
  const double reach = std::max(0.0, (foot.Length() - lower.Length()) / 2);
  measures.serifReach = reach / cap;
  // Cuts upwards through the serif, about a third of the way from its tip to the stem, where it is
  // not yet thickened by the join. Without serifs the value means little, so the serif reach has
  // to be checked first.
  measures.serifThickness = h.FirstUpwards(foot.from + kNearTip * reach).Length() / lower.Length();
}

/// Cuts an "o" through its middle in many directions.
void MeasureBowl(const Glyph& o, FontMeasures& measures) {
  constexpr int kDirections = 12;
  constexpr double kLongStroke = 0.15;
  double thinnest = INFINITY, thickest = 0;
  for (int i = 0; i < kDirections; ++i) {
    // Each line passes through both sides of the bowl, so half a turn in steps of 15 degrees
    // covers it all.
    for (const Run& run : o.Cut(o.Center(), std::numbers::pi * i / kDirections)) {
      thinnest = std::min(thinnest, run.Length());
      thickest = std::max(thickest, run.Length());
    }
  }
  if (thinnest > 0) measures.contrast = thickest / thinnest;
  measures.angularity = o.StraightShareOfCounter(kLongStroke * (o.Top() - o.Bottom()));
}

void MeasureLetters(FT_Face face, const Glyph& h, FontMeasures& measures) {
  constexpr double kClearStep = 0.08;
  const double cap = h.Top();
  const bool hasSmallLetters = FT_Get_Char_Index(face, 'x') != 0;
  // Fonts without small letters are measured by their capitals, which makes the x-height about 1
  // and lets the test for capitals only succeed.
  const auto letter = [&](char small) { return Glyph(face, hasSmallLetters ? small : std::toupper(small)); };
  const Glyph x = letter('x'), n = letter('n'), o = letter('o'), a = letter('a'), i = letter('i');

  measures.xHeight = x.Top() / cap;
  // A narrow, a middling and a wide letter must have exactly the same advance; the test for zero
  // keeps blank glyphs from passing as equal.
  measures.monospaced = i.Advance() > 0 && i.Advance() == h.Advance() && n.Advance() == h.Advance();
  // True when "h" rises barely above "x" and "p" barely drops below the baseline: less than 56
  // units each with capitals of 700. Small capitals pass as well.
  measures.capitalsOnly = letter('h').Top() - x.Top() < kClearStep * cap && letter('p').Bottom() > -kClearStep * cap;

  const std::array common{&n, &a, &i};
  measures.overhang = INFINITY;
  for (const Glyph* glyph : common) {
    measures.letterWidth += glyph->Advance() / cap / common.size();
    // The smallest overhang of the three is kept, so each of them must reach past its advance for
    // the letters to count as joining.
    measures.overhang = std::min(measures.overhang, (glyph->Right() - glyph->Advance()) / cap);
  }
  MeasureBowl(o, measures);

  const Glyph four(face, '4'), nine(face, '9');
  measures.hasFigures = !four.IsBlank() && !nine.IsBlank();
  // Both figures have to descend clearly, since the higher of the two bottoms is tested.
  measures.oldStyleFigures = std::max(four.Bottom(), nine.Bottom()) < -kClearStep * cap;
}

}  // namespace

FontMeasurer::FontMeasurer() {
  FT_Library library = nullptr;
  // If FreeType cannot start, the pointer stays empty and Measure reports every font as
  // unreadable.
  if (FT_Init_FreeType(&library) == 0) library_.reset(library, FT_Done_FreeType);
}

FontMeasures FontMeasurer::Measure(const IKvFont::Info& font) const {
  // FreeType reads from these bytes without copying them, so the mapping must outlive the face.
  // Being declared first, it is released last.
  const os::MappedFile file(font.file);
  const auto* bytes = reinterpret_cast<const FT_Byte*>(file.Bytes().data());
  FT_Face opened = nullptr;
  if (!library_ || FT_New_Memory_Face(library_.get(), bytes, file.Bytes().size(), font.index, &opened) != 0) return {};
  const Owned<FT_FaceRec_, FT_Done_Face> face(opened);

  FontMeasures measures{.readable = true};
  ReadTables(face.get(), measures);
  const Glyph h(face.get(), 'H');
  // The tables must be read before this test. A blank "H" has a top of 0 and ends the measuring
  // here, so the functions below can divide by the capital height.
  measures.hasLetters = h.Top() > 0 && !StatesSymbols(measures);
  if (!measures.hasLetters) return measures;
  MeasureStem(h, measures);
  MeasureLetters(face.get(), h, measures);
  return measures;
}
