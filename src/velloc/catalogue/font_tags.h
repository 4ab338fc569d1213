#pragma once

#include <cstdint>
#include <string_view>

#include "velloc/font_types.h"

namespace vl {

/// What the catalogue says about the look of a font, one bit per tag such as "cl:ss" or "wt:h".
class FontTags {
 public:
  /// The tags that a font must have to meet the criteria.
  static FontTags CriteriaToFlags(const VLFontFilterCriteria& criteria);

  /// An unknown tag changes nothing that can be read.
  void Add(std::string_view tag);
  void Add(FontTags other) { mBits |= other.mBits; }

  bool Includes(FontTags required) const { return (mBits & required.mBits) == required.mBits; }

  // Of several tags of one group, the first counts.
  VLFontClassification Classification() const { return Decode<VLFontClassification>("cl:"); }
  VLFontWeight Weight() const { return Decode<VLFontWeight>("wt:"); }
  VLFontWidth Width() const { return Decode<VLFontWidth>("wd:"); }
  VLFontXHeight XHeight() const { return Decode<VLFontXHeight>("xh:"); }
  VLFontContrast Contrast() const { return Decode<VLFontContrast>("ct:"); }
  VLFontCapitals Capitals() const { return Decode<VLFontCapitals>("cp:"); }
  VLFontNumerals Numerals() const { return Decode<VLFontNumerals>("ns:"); }

 private:
  template <class Value>
  Value Decode(std::string_view group) const {
    return static_cast<Value>(PositionIn(group));
  }

  /// Counted from 1; 0 without a tag of the group.
  std::uint32_t PositionIn(std::string_view group) const;

  std::uint32_t mBits = 0;
};

}  // namespace vl
