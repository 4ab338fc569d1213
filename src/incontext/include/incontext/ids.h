#pragma once

#include "folvane/object/geometry.h"
#include "folvane/object/ids.h"

inline constexpr RsrcID kOpenTypeMenuRowView{0x22C5};
inline constexpr RsrcID kOpenTypeMenuRowType{0x2280B};

inline constexpr WidgetID kOpenTypeCheckboxWidgetID{0x2280C};
inline constexpr WidgetID kOpenTypeTreeWidgetID{0x2280E};
inline constexpr WidgetID kOpenTypeFramePanelWidgetID{0x2280F};
inline constexpr WidgetID kNoOpenTypeFeaturesWidgetID{0x22810};
inline constexpr WidgetID kOpenTypeSelectionPanelWidgetID{0x22811};
inline constexpr WidgetID kOpenTypeIconWidgetID{0x22815};

inline constexpr KvIID kOpenTypePreviewDataIID{0x6913};
inline constexpr KvIID kOpenTypeContextMenuModelIID{0x6914};

/// An `IBoolData` on a popup: a feature has been changed since it opened.
inline constexpr KvIID kFeatureChangedIID{0x6915};

/// The protocol under which a popup is asked to show its menu.
inline constexpr KvIID kShowOpenTypeMenuIID{0x6918};

inline constexpr KvReal kOpenTypeMenuWidth = 242;
inline constexpr KvReal kOpenTypeMenuRowHeight = 58;
