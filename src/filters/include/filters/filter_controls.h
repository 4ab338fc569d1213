#pragma once

#include "folvane/object/geometry.h"
#include "folvane/object/ids.h"

/// The filter controls of the font popup, for its layout to include with `.view`.
inline constexpr RsrcID kFontFilterControlsRsrcID = NamedID("FontFilterControls");
inline constexpr KvPoint kFontFilterControlsSize{120, 24};

/// The same for the alternate layout, which has a list of classes in place of the flyout.
inline constexpr RsrcID kAlternateFontFilterControlsRsrcID = NamedID("AlternateFontFilterControls");
inline constexpr KvPoint kAlternateFontFilterControlsSize{252, 24};

// These four are disabled while similar fonts are shown.
inline constexpr WidgetID kFavoriteFilterWidgetID{0x69FC};
inline constexpr WidgetID kFilterFlyoutWidgetID{0x22817};
inline constexpr WidgetID kCloudFilterWidgetID{0x2281A};
inline constexpr WidgetID kRecentlyAddedFilterWidgetID{0x22839};
