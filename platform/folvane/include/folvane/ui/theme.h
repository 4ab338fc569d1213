#pragma once

#include "folvane/object/geometry.h"

/// The look of the application. Everything is laid out on a grid of 4.
namespace theme {

inline constexpr KvColor kPanel = KvColor::Hex(0xF4F4F6);
inline constexpr KvColor kPanelHeader = KvColor::Hex(0xEAEBEE);
inline constexpr KvColor kField = KvColor::Hex(0xFFFFFF);
inline constexpr KvColor kPasteboard = KvColor::Hex(0xDADBE0);

inline constexpr KvColor kDivider = KvColor::Hex(0xDEDFE4);
inline constexpr KvColor kBorder = KvColor::Hex(0xC6C9D0);
inline constexpr KvColor kBorderHovered = KvColor::Hex(0x969BA6);

inline constexpr KvColor kText = KvColor::Hex(0x1F2228);
inline constexpr KvColor kTextMuted = KvColor::Hex(0x626873);
inline constexpr KvColor kTextDisabled = KvColor::Hex(0xAAAEB6);

inline constexpr KvColor kAccent = KvColor::Hex(0x2A6FDB);
inline constexpr KvColor kAccentPressed = KvColor::Hex(0x1F5AB8);
inline constexpr KvColor kHighlight = KvColor::Hex(0xDDE9FB);  ///< Behind a chosen row or a button that is on.
inline constexpr KvColor kSelection = KvColor::Hex(0xB9D3F8);  ///< Behind selected text.
inline constexpr KvColor kHovered = KvColor::Hex(0xE6E7EB);
inline constexpr KvColor kPressed = KvColor::Hex(0xD6D8DE);
inline constexpr KvColor kWarning = KvColor::Hex(0xD9822B);

inline constexpr KvReal kFontSize = 12;
inline constexpr KvReal kLineHeight = 17;
inline constexpr KvReal kControlHeight = 24;
inline constexpr KvReal kIconSize = 16;
inline constexpr KvReal kCornerRadius = 4;
inline constexpr KvReal kScrollBarWidth = 12;

}  // namespace theme
