#pragma once

#include "folvane/widgets/action.h"

// What the Character panel's resources share among themselves.

namespace charpanel {

inline constexpr RsrcID kCharPanelView = NamedID("CharPanelView");
inline constexpr RsrcID kControlStripView = NamedID("ControlStripView");

// Each of these views has the number of the action that shows it; a panel has it as its widget identifier too.
inline constexpr RsrcID kTouchPanelView = NamedID("TouchPanel");
inline constexpr RsrcID kPropertiesPanelView = NamedID("PropertiesPanel");
inline constexpr RsrcID kCharacterDialog = NamedID("CharacterDialog");
inline constexpr RsrcID kCharacterStyleDialog = NamedID("CharacterStyleDialog");
inline constexpr RsrcID kFindFormatDialog = NamedID("FindFormatDialog");

constexpr ActionID ActionFor(RsrcID view) { return ActionID{ToNumber(view)}; }
constexpr WidgetID WidgetFor(RsrcID view) { return WidgetID{ToNumber(view)}; }

std::vector<MenuResource> CharPanelMenu();

}  // namespace charpanel
