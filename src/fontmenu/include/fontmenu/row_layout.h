#pragma once

#include "folvane/object/geometry.h"
#include "folvane/object/string.h"

// The geometry of a row of the font popup. User-interface thread only.

/// What an Explore family row measures of its name label when it makes room for the more-about icon.
struct ExploreLabelWidths {
  KvReal text = 0;    ///< The name, followed by " (N) " for a family of N > 1 styles.
  KvReal suffix = 0;  ///< The " (N) " alone, or 2 without one.
  KvReal gap = 0;     ///< Keeps the icon off the text: none after the count, which ends in a blank, and 2 without one.
};

/// In the interface font. `styles` is the number of the family's styles beneath it.
ExploreLabelWidths MeasureExploreLabel(const KvString& name, int styles);

/// The label's width and the more-about icon's left edge, from the label's left edge.
struct ExploreLabelPlace {
  KvReal width = 0;
  KvReal iconLeft = 0;
};

/// `room` lies between the label's left edge and the gap before the sample. A name that leaves no room for the icon
/// gives way, and the icon then stands past the style count. Either way the icon keeps clear of the text.
ExploreLabelPlace PlaceExploreLabel(const ExploreLabelWidths& widths, KvReal room);
