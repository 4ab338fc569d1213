/*
 * Turns a font's stated data and measured shapes into a class, a set of traits and a position for
 * comparing looks. ClassOf weighs the font's tables, its family name and its shapes against each
 * other, and ClassMaskOf wraps the result in a mask. TraitsOf rounds weight and width to steps and
 * sorts other measures into low, regular and high. FontLook scales the measures into coordinates,
 * from which DistanceTo computes how unlike two fonts are.
 */
#include <algorithm>
#include <cmath>
#include <optional>

#include "folvane/fontmenu/font_measures.h"

namespace {

using enum FontClass;
using MaybeClass = std::optional<FontClass>;

/// The classes of the OS/2 table.
enum FamilyClass {
  // These values are compared with the number read from the font, so they must not be renumbered.
  kOldStyleSerifs = 1,
  kTransitionalSerifs,
  kModernSerifs,
  kClarendonSerifs,
  kSlabSerifs,
  // Six is skipped, which makes sans serifs 8, ornamentals 9 and scripts 10.
  kFreeformSerifs = 7,
  kSansSerifs,
  kOrnamentals,
  kScripts,
};
constexpr int kOrnamentalBlackletter = 2;

enum PanoseKind { kPanoseText = 2, kPanoseHandwritten, kPanoseDecorative };
// Styles 2 to 10 have serifs and 11 to 15 have none; values outside that range say nothing about
// the class.
enum PanoseSerifStyle { kFirstSerifStyle = 2, kFirstSansStyle = 11, kLastSansStyle = 15 };

// The reach is a share of the capital height: with capitals of 700 units, serifs must stick out by
// more than 28.
bool HasSerifs(const FontMeasures& m) {
  constexpr double kShortestSerif = 0.04;
  return m.serifReach > kShortestSerif;
}

// Serif thickness is relative to the stem, so a slab is more than 0.55 of a stem thick. The limit
// on contrast keeps out faces with heavy serifs but thin hairlines.
bool HasSlabs(const FontMeasures& m) {
  constexpr double kThinnestSlab = 0.55, kMostContrast = 1.8;
  return HasSerifs(m) && m.serifThickness > kThinnestSlab && m.contrast < kMostContrast;
}

/// Narrow letters whose bowls are broken into straight strokes of a broad pen.
bool LooksBroken(const FontMeasures& m) {
  constexpr double kMostlyStraight = 0.6, kLeastContrast = 1.6, kWidestLetters = 0.6;
  return m.angularity > kMostlyStraight && m.contrast > kLeastContrast && m.letterWidth < kWidestLetters;
}

/// Slanted letters that reach out to join the next.
bool LooksJoined(const FontMeasures& m) {
  constexpr double kLeastSlant = 0.1, kLeastOverhang = 0.03;
  return m.slant > kLeastSlant && m.overhang > kLeastOverhang;
}

// The family class has precedence, and the PANOSE values are consulted only when it is none of
// those listed. An empty result means that the font states nothing usable.
MaybeClass StatedClass(const FontMeasures& m) {
  switch (m.familyClass) {
    case kOldStyleSerifs:
    case kTransitionalSerifs:
    case kModernSerifs:
    case kFreeformSerifs: return kSerif;
    case kClarendonSerifs:
    case kSlabSerifs: return kSlabSerif;
    case kSansSerifs: return kSansSerif;
    case kOrnamentals: return m.familySubclass == kOrnamentalBlackletter ? kBlackletter : kDecorative;
    case kScripts: return kScript;
    default: break;
  }
  if (m.panoseKind == kPanoseHandwritten) return kHandwritten;
  if (m.panoseKind == kPanoseDecorative) return kDecorative;
  if (m.panoseKind != kPanoseText || m.panoseSerifStyle < kFirstSerifStyle || m.panoseSerifStyle > kLastSansStyle)
    return std::nullopt;
  return m.panoseSerifStyle < kFirstSansStyle ? kSerif : kSansSerif;
}

/// What the first word of `name` that is in the table stands for.
template <class Meaning, std::size_t n>
std::optional<Meaning> MeaningOf(const KvString& name, const std::pair<std::string_view, Meaning> (&table)[n]) {
  // Whole words are compared, so "Handmade" does not match HAND. The order of the name decides,
  // not that of the table: "Marker Outline" is handwritten, because MARKER comes first. The table
  // must be in upper case.
  for (const KvString& word : StringUtils::TokenizeByWhitespace(name.ToUpper())) {
    for (const auto& [known, meaning] : table) {
      if (word.Utf8() == known) return meaning;
    }
  }
  return std::nullopt;
}

/// Only words for what shapes tell badly.
MaybeClass NamedClass(const KvString& family) {
  static constexpr std::pair<std::string_view, FontClass> kWords[] = {
      {"BLACKLETTER", kBlackletter}, {"FRAKTUR", kBlackletter},  {"TEXTURA", kBlackletter}, {"SCRIPT", kScript},
      {"CHANCERY", kScript},         {"CALLIGRAPHY", kScript},   {"HAND", kHandwritten},    {"COMIC", kHandwritten},
      {"HANDWRITING", kHandwritten}, {"MARKER", kHandwritten},   {"BRUSH", kHandwritten},   {"SLAB", kSlabSerif},
      {"INITIALS", kDecorative},     {"ORNAMENTS", kDecorative}, {"STENCIL", kDecorative},  {"OUTLINE", kDecorative},
      {"INLINE", kDecorative},       {"SHADOW", kDecorative},
  };
  return MeaningOf(family, kWords);
}

// The order matters: broken letters and joined ones may also have feet that measure as serifs, so
// they are tested before the serifs are.
FontClass ClassByShape(const FontMeasures& m) {
  if (LooksBroken(m)) return kBlackletter;
  if (LooksJoined(m)) return kScript;
  if (HasSlabs(m)) return kSlabSerif;
  return HasSerifs(m) ? kSerif : kSansSerif;
}

FontClass ClassOf(const IKvFont::Info& font, const FontMeasures& m) {
  // Equal advances outrank whatever the font states or is called.
  if (m.monospaced) return kMonospaced;

  // "Serif", "sans serif" and "ornamental" are often stated for want of a better word, so they can be narrowed.
  const MaybeClass stated = StatedClass(m);
  if (stated && stated != kSerif && stated != kSansSerif && stated != kDecorative) return *stated;
  // Reached when the font states nothing or one of the three vague classes; a telling word in the
  // family name then wins over both statement and shape.
  if (const MaybeClass named = NamedClass(font.family)) return *named;
  const FontClass shape = ClassByShape(m);
  // Shape may only narrow a vague statement, not contradict it. A stated serif can become a slab
  // serif, but stays a serif even if no serifs were measured.
  if (stated == kSerif && shape == kSlabSerif) return shape;
  if (stated == kDecorative && shape == kBlackletter) return shape;
  return stated.value_or(shape);
}

int WeightOf(const IKvFont::Info& font) {
  constexpr int kStep = 100, kMedium = 500;
  // Rounds to the nearest hundred, halves upwards: 449 gives 400 and 450 gives 500.
  const int weight = (font.weight + kStep / 2) / kStep * kStep;
  // Older fonts call their regular weight medium, and say so everywhere but in the name of the style.
  return weight == kMedium && !font.style.Contains("Medium") ? FontTraits::kRegularWeight : weight;
}

int WidthOf(const IKvFont::Info& font) {
  constexpr int kStep = 100, kNarrow = 300, kWide = 700;
  static constexpr int kUpperBoundsInPercent[] = {56, 69, 81, 94, 106, 119, 137, 175};
  // Counts the bounds that the width exceeds, giving steps from 100 to 900. A width of 75 percent
  // exceeds 56 and 69 and becomes 300; 100 percent exceeds four bounds and becomes 500. A width
  // equal to a bound stays in the lower step.
  const int stated =
      kStep * (1 + std::ranges::count_if(kUpperBoundsInPercent, [&](int to) { return font.width > to; }));
  if (stated != FontTraits::kRegularWidth) return stated;

  // A font that states no width counts as regular, so its name gets a say.
  static constexpr std::pair<std::string_view, int> kWords[] = {
      {"NARROW", kNarrow}, {"CONDENSED", kNarrow}, {"COMPRESSED", kNarrow},
      {"WIDE", kWide},     {"EXTENDED", kWide},    {"EXPANDED", kWide},
  };
  // The family is searched before the style, and the stated width remains if neither has a known
  // word.
  return MeaningOf(font.family + " " + font.style, kWords).value_or(stated);
}

/// Sorts a measure into low, regular and high.
struct Scale {
  double regularFrom, regularTo;
  int low, regular, high;

  // Zero and below count as not measured. Both bounds belong to the regular range, so an x-height
  // of 0.66 is regular and 0.65 is low.
  int StepOf(double value) const {
    if (value <= 0) return FontTraits::kUnknown;
    if (value < regularFrom) return low;
    return value > regularTo ? high : regular;
  }
};
using T = FontTraits;
constexpr Scale kXHeights{0.66, 0.725, T::kLowXHeight, T::kRegularXHeight, T::kHighXHeight};
constexpr Scale kContrasts{1.5, 3, T::kLowContrast, T::kRegularContrast, T::kHighContrast};

// How much of each measure makes one unit of distance between two looks.
constexpr double kXHeightUnit = 0.06, kWidthUnit = 0.08, kStemUnit = 0.035, kContrastUnit = 0.35, kSerifUnit = 0.06;
constexpr double kSlantUnit = 0.08, kAngularityUnit = 0.4, kCapitalsUnit = 0.4;
// Added to the sum of squares, before the root: fonts that differ in class alone are 3 apart, and
// in script alone 5.
constexpr float kOtherClassPenalty = 9, kOtherScriptPenalty = 25;

}  // namespace

// A font without measurable letters gets an empty mask, so it belongs to no class.
std::uint32_t ClassMaskOf(const IKvFont::Info& font, const FontMeasures& measures) {
  return measures.hasLetters ? MaskOf(ClassOf(font, measures)) : 0;
}

FontTraits TraitsOf(const IKvFont::Info& font, const FontMeasures& measures) {
  // An unreadable font gets default traits, without even the weight and width from its info.
  if (!measures.readable) return {};
  FontTraits traits{.weight = WeightOf(font), .width = WidthOf(font)};
  if (!measures.hasLetters) return traits;
  traits.contrast = kContrasts.StepOf(measures.contrast);
  traits.capitalStyle = measures.capitalsOnly ? T::kCapitalsOnly : T::kStandardCapitals;
  // In a font of capitals only, the small letters are capitals too, so their height would tell
  // nothing.
  if (!measures.capitalsOnly) traits.xHeight = kXHeights.StepOf(measures.xHeight);
  if (measures.hasFigures) traits.figureStyle = measures.oldStyleFigures ? T::kLowercaseFigures : T::kUppercaseFigures;
  return traits;
}

FontLook::FontLook(const IKvFont::Info& font, const FontMeasures& m, std::uint32_t classMask)
    : classMask_(classMask), script_(font.script) {
  // Dividing by the units makes the measures comparable. Contrast is a ratio, hence the logarithm:
  // going from 1 to 2 counts as much as from 2 to 4, about two units. The lower limit of 1 turns
  // an unmeasured contrast of 0 into 0 units.
  const std::array coordinates{m.xHeight / kXHeightUnit,
                               m.letterWidth / kWidthUnit,
                               m.stem / kStemUnit,
                               std::log(std::max(m.contrast, 1.0)) / kContrastUnit,
                               m.serifReach / kSerifUnit,
                               m.slant / kSlantUnit,
                               m.angularity / kAngularityUnit,
                               m.capitalsOnly / kCapitalsUnit};
  static_assert(std::tuple_size_v<decltype(coordinates)> == kDimensions);
  std::ranges::copy(coordinates, coordinates_.begin());
}

float FontLook::DistanceTo(const FontLook& other) const {
  // The masks are compared as a whole, so two that merely overlap still incur the penalty. Fonts
  // of different classes whose x-heights differ by 0.06 are the root of 9 + 1 apart, about 3.16.
  float squares = (classMask_ == other.classMask_ ? 0 : kOtherClassPenalty);
  if (script_ != other.script_) squares += kOtherScriptPenalty;
  for (std::size_t i = 0; i < coordinates_.size(); ++i) {
    const float difference = coordinates_[i] - other.coordinates_[i];
    squares += difference * difference;
  }
  return std::sqrt(squares);
}
