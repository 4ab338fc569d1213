#pragma once

#include <initializer_list>
#include <string_view>
#include <utility>

struct _cairo_surface;

namespace qynui {

/// Gives the host SVG documents by name. The build makes one from resources/icons/.
struct IconSources {
  IconSources(std::initializer_list<std::pair<std::string_view, std::string_view>> icons);
};

/// The icon's coverage at `scale` pixels to the unit, rendered on first use; its size in units is that of the
/// document. An unknown or broken icon is a fault in the resources and throws.
_cairo_surface* IconMask(std::string_view name, double scale = 1);

}  // namespace qynui
