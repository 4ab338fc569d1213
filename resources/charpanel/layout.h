#pragma once

#include <string_view>
#include <vector>

#include "folvane/widgets/action.h"

// The character controls, and the ways in which panels and dialogs set them out. A place puts its `prefix` before the
// names of its controls, so that scripts can tell them apart.

namespace charpanel {

inline constexpr KvReal kRowHeight = theme::kControlHeight;
inline constexpr KvReal kRowPitch = 32;

/// A control of controls.cpp, not yet placed: its tip is its label. An unknown name is a fault and throws.
WidgetResource Control(std::string_view name);

/// The item of a panel's menu that operates the panel's control of that name.
MenuResource ItemFor(std::string_view name);

WidgetResource CheckBox(std::string_view name, KvString label, ImplementationID observer);
WidgetResource DropDown(std::string_view name, KvString label, ImplementationID observer,
                        std::vector<KvString> items = {});

/// With presets it is a combo box.
WidgetResource NumberField(std::string_view name, KvString label, ImplementationID observer, NumberFormat format,
                           std::vector<KvString> presets = {});

/// A control, given by name or in full; or an empty place.
struct Cell {
  Cell() = default;
  Cell(const char* name) : widget(Control(name)) {}
  Cell(WidgetResource resource) : widget(std::move(resource)) {}

  WidgetResource widget;
};
using Rows = std::vector<std::vector<Cell>>;

struct Grid {
  std::string_view prefix;
  KvPoint origin;
  KvPoint cell;  ///< The size of each.
  KvPoint gap;
};

/// Fields behind their icons, and boxes as icon buttons where they have an icon.
WidgetResource IconGrid(const Grid& grid, const Rows& rows);

inline constexpr KvReal kDialogMargin = 16;
inline constexpr KvReal kLabelWidth = 116;
inline constexpr KvReal kColumnWidth = 260;

/// Fields behind their labels, in columns of `kColumnWidth`.
WidgetResource Form(std::string_view prefix, const Rows& rows);

/// The parts one below the other, inside a dialog's margins.
WidgetResource Page(std::vector<WidgetResource> parts);

/// The view that names a dialog or a page.
WidgetResource Title(KvString text);

/// Controls that only a menu operates.
WidgetResource Unseen(std::initializer_list<Cell> controls);

WidgetResource OnlyInCJK(WidgetResource widget);

/// The twenty items of the stylistic-set menu.
std::vector<MenuResource> StylisticSetItems();

}  // namespace charpanel
