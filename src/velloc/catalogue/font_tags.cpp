#include "catalogue/font_tags.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>

namespace vl {
namespace {

/// A tag's position is its bit. Within a group the order is that of the group's enumeration.
constexpr auto kFontTagTable = std::to_array<std::string_view>({
    "",                                                                      // Any unknown tag.
    "cl:ss", "cl:se", "cl:sl", "cl:sc", "cl:bl", "cl:ms", "cl:hm", "cl:de",  // Classification.
    "rc:p",  "rc:h",                                                         // Nothing reads these.
    "wt:l",  "wt:r",  "wt:h",                                                // Weight.
    "wd:c",  "wd:r",  "wd:e",                                                // Width.
    "xh:l",  "xh:r",  "xh:h",                                                // Height of the small letters.
    "ct:l",  "ct:r",  "ct:h",                                                // Contrast.
    "cp:ul", "cp:co",                                                        // Capitals.
    "ns:uc", "ns:lc",                                                        // Numerals.
});

/// A tag of up to seven bytes and its length as one number, so that a search compares numbers. 0 for the empty tag
/// and for longer ones, none of which is known.
constexpr std::uint64_t Code(std::string_view tag) {
  if (tag.size() >= sizeof(std::uint64_t)) return 0;
  std::uint64_t code = 0;
  for (const char c : tag) code = code << CHAR_BIT | static_cast<unsigned char>(c);
  return code << CHAR_BIT | tag.size();
}

struct TagBit {
  std::uint64_t code;
  std::uint32_t bit;
};

/// The known tags by code, for a binary search.
constexpr auto kTagBitsByCode = [] {
  std::array<TagBit, kFontTagTable.size() - 1> tags{};
  for (std::uint32_t bit = 1; bit < kFontTagTable.size(); ++bit) tags[bit - 1] = {Code(kFontTagTable[bit]), bit};
  std::ranges::sort(tags, {}, &TagBit::code);
  return tags;
}();

/// The bits of a group's tags, which lie side by side.
std::uint32_t MaskOf(std::string_view group) {
  std::uint32_t mask = 0;
  for (std::size_t bit = 0; bit < kFontTagTable.size(); ++bit) {
    if (kFontTagTable[bit].starts_with(group)) mask |= 1u << bit;
  }
  return mask;
}

template <class Value>
std::uint32_t BitOf(std::string_view group, Value value) {
  const std::uint32_t mask = MaskOf(group);
  const auto position = static_cast<std::uint32_t>(value);
  const bool inRange = position >= 1 && position <= static_cast<std::uint32_t>(std::popcount(mask));
  return inRange ? 1u << (std::countr_zero(mask) + position - 1) : 0;
}

}  // namespace

FontTags FontTags::CriteriaToFlags(const VLFontFilterCriteria& criteria) {
  FontTags tags;
  tags.mBits = BitOf("cl:", criteria.classification) | BitOf("wt:", criteria.weight) | BitOf("wd:", criteria.width) |
               BitOf("xh:", criteria.xHeight) | BitOf("ct:", criteria.contrast) | BitOf("cp:", criteria.capitals) |
               BitOf("ns:", criteria.numerals);
  return tags;
}

void FontTags::Add(std::string_view tag) {
  const std::uint64_t code = Code(tag);
  const auto known = std::ranges::lower_bound(kTagBitsByCode, code, {}, &TagBit::code);
  mBits |= code != 0 && known != kTagBitsByCode.end() && known->code == code ? 1u << known->bit : 1u;
}

std::uint32_t FontTags::PositionIn(std::string_view group) const {
  const std::uint32_t mask = MaskOf(group);
  return (mBits & mask) == 0 ? 0 : std::countr_zero(mBits & mask) - std::countr_zero(mask) + 1;
}

}  // namespace vl
