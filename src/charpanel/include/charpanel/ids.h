#pragma once

#include "folvane/object/ids.h"

inline constexpr WidgetID kCharPanelWidgetID{0x6915};

/// Its `IIntData` holds the stylistic sets that are on: bit N for set N.
inline constexpr WidgetID kStylisticSetsWidgetID{0x6926};

/// An `IBoolData` on the kerning field: numbers other than 0 may be entered.
inline constexpr KvIID kKerningNumbersAllowedIID{0x6901};

inline constexpr RsrcID kUnderlineDialog{0x69BD};
inline constexpr RsrcID kStrikeThroughDialog{0x69C0};

// The control strip's widget sets.
inline constexpr RsrcID kFontsSetView{51600};
inline constexpr RsrcID kMojikumiSetView{50500};
inline constexpr RsrcID kAttributesSetView{50200};
inline constexpr RsrcID kKerningSetView{50300};
inline constexpr RsrcID kScalingSetView{50400};

/// The widgets that the observers of one stroke's options look for.
struct StrokeWidgets {
  WidgetID on, weight, offset, type, color, tint, gapColor, gapTint;

  /// A broadcast on this widget's subject, under this protocol, has them show the target anew.
  WidgetID notifier;
  KvIID notifierProtocol;
};

inline constexpr StrokeWidgets kUnderlineWidgets{
    .on = WidgetID{0x69F8},
    .weight = NamedID("UnderlineWeight"),
    .offset = NamedID("UnderlineOffset"),
    .type = WidgetID{0x69C7},
    .color = WidgetID{0x69C1},
    .tint = WidgetID{0x69CA},
    .gapColor = WidgetID{0x69D1},
    .gapTint = WidgetID{0x69CE},
    .notifier = WidgetID{0x69D3},
    .notifierProtocol = KvIID{0x6904},
};

inline constexpr StrokeWidgets kStrikeThroughWidgets{
    .on = WidgetID{0x69F9},
    .weight = WidgetID{0x69E0},
    .offset = WidgetID{0x69E3},
    .type = WidgetID{0x69EA},
    .color = WidgetID{0x69E4},
    .tint = WidgetID{0x69ED},
    .gapColor = WidgetID{0x69F4},
    .gapTint = WidgetID{0x69F1},
    .notifier = WidgetID{0x69F6},
    .notifierProtocol = KvIID{0x6905},
};
