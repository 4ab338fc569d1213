#pragma once

#include "folvane/object/geometry.h"
#include "folvane/object/ids.h"

// The font controls that panels and dialogs include. Each view starts at the origin and has the size beside it.

/// The Character panel's searchable family menu.
inline constexpr RsrcID kSearchableFontMenuView = NamedID("SearchableFontMenuView");
/// Below it: the style, and the button for the axes of a variable font.
inline constexpr RsrcID kPanelFontStyleView = NamedID("PanelFontStyleView");
inline constexpr KvPoint kPanelFontRowSize{272, 24};

/// Family above style, in the control strip.
inline constexpr RsrcID kStripFontControlsView = NamedID("StripFontControlsView");
inline constexpr KvPoint kStripFontControlsSize{208, 52};

/// Family above style, in the character dialogs and in their find variant.
inline constexpr RsrcID kDialogFontControlsView = NamedID("DialogFontControlsView");
inline constexpr RsrcID kFindFontControlsView = NamedID("FindFontControlsView");
inline constexpr KvPoint kDialogFontControlsSize{272, 56};
