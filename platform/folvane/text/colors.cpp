/*
 * Represents colors by UID, either as swatches or as unnamed colors whose UID carries the RGB
 * value itself. An unnamed color therefore needs no table entry: FindColor rebuilds its swatch
 * from the number alone.
 */
#include "folvane/text/colors.h"

#include <fmt/core.h>

#include "folvane/object/boss_table.h"
#include "folvane/object/implementations.h"
#include "folvane/text/selection.h"

namespace {

constexpr unsigned kRgbBits = 0xFFFFFF;
// This is the bit just above the 24 color bits: 0xFF8000 becomes the UID 0x1FF8000, and FindColor
// names it "#FF8000". A swatch whose UID had this bit set would be taken for an unnamed color.
constexpr unsigned kUnnamedMark = kRgbBits + 1;
constexpr AttributeKey<UID> kColorAttributes[] = {attr::kOutlineColor, attr::kUnderlineColor, attr::kUnderlineGapColor,
                                                  attr::kStrikeThroughColor, attr::kStrikeThroughGapColor};

constexpr ImplementationID kSwatchUtilsImpl = NamedID("SwatchUtils");
const BossTable kBosses{{.addTo = kUtilsBoss, .with = {{ISwatchUtils::kIID, kSwatchUtilsImpl}}}};

bool IsUnnamed(UID uid) { return (ToNumber(uid) & kUnnamedMark) != 0; }

class SwatchUtils final : public CKvUnknown<ISwatchUtils> {
 public:
  using CKvUnknown::CKvUnknown;

  UIDList GetSwatchList() const override {
    UIDList swatches;
    std::ranges::transform(GetSwatches(), std::back_inserter(swatches), &Swatch::uid);
    return swatches;
  }

  UIDList GetUnnamedColorsInUse() const override {
    const Ref story = QueryActiveStory();
    UIDList colors;
    for (const AttributeRun& run : story->GetRuns(story->WholeRange())) {
      for (const auto& key : kColorAttributes) {
        // The count keeps each color once, in the order in which the runs first show it.
        if (IsUnnamed(run[key]) && std::ranges::count(colors, run[key]) == 0) colors.push_back(run[key]);
      }
    }
    return colors;
  }
};
HOST_IMPLEMENTATION(SwatchUtils);

}  // namespace

UID UnnamedColor(unsigned rgb) { return UID{kUnnamedMark | (rgb & kRgbBits)}; }

std::optional<Swatch> FindColor(UID uid) {
  if (IsUnnamed(uid)) {
    const unsigned rgb = ToNumber(uid) & kRgbBits;
    return Swatch{uid, fmt::format("#{:06X}", rgb), KvColor::Hex(rgb)};
  }
  const auto found = std::ranges::find(GetSwatches(), uid, &Swatch::uid);
  return found == GetSwatches().end() ? std::nullopt : std::optional(*found);
}
