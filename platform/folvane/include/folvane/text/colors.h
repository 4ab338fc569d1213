#pragma once

#include <optional>

#include "folvane/text/text_utils.h"

/// A colour that was mixed by hand, from 0xRRGGBB. Text can have it although no swatch does.
UID UnnamedColor(unsigned rgb);

/// A swatch, or an unnamed colour, which is called "#RRGGBB".
std::optional<Swatch> FindColor(UID uid);

/// A utility.
class ISwatchUtils : public IKvUnknown {
 public:
  static constexpr KvIID kIID{0x16108};

  virtual UIDList GetSwatchList() const = 0;

  /// Those that the story uses, in order of first appearance.
  virtual UIDList GetUnnamedColorsInUse() const = 0;
};
