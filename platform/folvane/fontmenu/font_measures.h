#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "folvane/fontmenu/font_traits.h"

struct FT_LibraryRec_;

/// What a face's tables and outlines say. Lengths are fractions of the height of its capitals; 0 is unknown.
struct FontMeasures {
  bool readable = false;
  std::int32_t familyClass = 0;  ///< From the OS/2 table, as are the next three.
  std::int32_t familySubclass = 0;
  std::int32_t panoseKind = 0;
  std::int32_t panoseSerifStyle = 0;

  /// Without Latin capitals, or in a font that states it holds symbols, nothing below was measured.
  bool hasLetters = false;
  bool monospaced = false;
  bool capitalsOnly = false;
  bool hasFigures = false;
  bool oldStyleFigures = false;

  double xHeight = 0;
  double letterWidth = 0;  ///< The mean advance of some common letters.
  double stem = 0;
  double contrast = 0;        ///< The thickest part of an "o" over its thinnest.
  double serifReach = 0;      ///< How far a serif stands out from its stem.
  double serifThickness = 0;  ///< Near its tip, as a fraction of the stem.
  double slant = 0;           ///< Of a stem: sideways over upwards.
  double overhang = 0;        ///< How far small letters reach into the next one's place; negative when they do not.
  double angularity = 0;      ///< The share of the counter of an "o" that is bounded by long straight strokes.
};

/// Opens font files apart from the user interface's faces, so it can work on any one thread.
class FontMeasurer {
 public:
  FontMeasurer();

  FontMeasures Measure(const IKvFont::Info& font) const;

 private:
  std::shared_ptr<FT_LibraryRec_> library_;
};

// Judgements on the measures. None of them knows any font by name.

/// What the font states comes first, then the words of its name and the shapes of its letters.
std::uint32_t ClassMaskOf(const IKvFont::Info& font, const FontMeasures& measures);

FontTraits TraitsOf(const IKvFont::Info& font, const FontMeasures& measures);

/// A face as a point, placed so that faces which look alike lie close together.
class FontLook {
 public:
  FontLook(const IKvFont::Info& font, const FontMeasures& measures, std::uint32_t classMask);

  float DistanceTo(const FontLook& other) const;

 private:
  /// x-height, letter width, stem, contrast, serif reach, slant, angularity, and capitals only.
  static constexpr std::size_t kDimensions = 8;

  std::array<float, kDimensions> coordinates_;
  std::uint32_t classMask_;
  FontScript script_;
};
