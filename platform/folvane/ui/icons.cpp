/*
 * Keeps SVG documents registered by name and renders them into cairo masks on demand, one for each
 * scale asked for. The tables live inside functions, so that static objects in other source files
 * can fill them before main, whatever the order of construction. Names and documents are held as
 * views, so their text must outlive the tables.
 */
#include "folvane/ui/icons.h"

#include <librsvg/rsvg.h>

#include <cmath>
#include <map>
#include <stdexcept>

#include "folvane/fonts/face.h"
#include "folvane/ui/painter.h"

namespace qynui {
namespace {

struct Icon {
  std::string_view svg;
  std::map<double, Owned<cairo_surface_t, cairo_surface_destroy>> masks;  ///< By scale.
};

std::map<std::string_view, Icon>& Icons() {
  static std::map<std::string_view, Icon> icons;
  return icons;
}

std::map<RsrcID, std::string_view>& IconNames() {
  static std::map<RsrcID, std::string_view> names;
  return names;
}

Owned<cairo_surface_t, cairo_surface_destroy> Render(std::string_view svg, double scale) {
  const Owned<RsvgHandle, g_object_unref> document(
      rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), nullptr));
  RsvgRectangle viewport{};
  if (!document || !rsvg_handle_get_intrinsic_size_in_pixels(document.get(), &viewport.width, &viewport.height))
    return nullptr;

  // Drawn at the screen's own resolution, so that no pixel is stretched.
  Owned<cairo_surface_t, cairo_surface_destroy> mask(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(std::ceil(viewport.width * scale)),
                                 static_cast<int>(std::ceil(viewport.height * scale))));
  // The surface is sized in pixels, the document in units: 16 units at scale 1.3 are 20.8 pixels,
  // rounded up to 21 so that the edge is not cut off. With the device scale set, the viewport can
  // stay in units.
  cairo_surface_set_device_scale(mask.get(), scale, scale);
  const Owned<cairo_t, cairo_destroy> context(cairo_create(mask.get()));
  return rsvg_handle_render_document(document.get(), context.get(), &viewport, nullptr) ? std::move(mask) : nullptr;
}

}  // namespace

IconSources::IconSources(std::initializer_list<std::pair<std::string_view, std::string_view>> icons) {
  for (const auto& [name, svg] : icons) Icons()[name].svg = svg;
}

cairo_surface_t* IconMask(std::string_view name, double scale) {
  const auto icon = Icons().find(name);
  if (icon == Icons().end()) throw std::logic_error("there is no icon \"" + std::string(name) + "\"");
  auto& mask = icon->second.masks[scale];
  // A failed rendering leaves an empty entry, so the next call tries again and throws again.
  if (!mask) mask = Render(icon->second.svg, scale);
  if (!mask) throw std::logic_error("the icon \"" + std::string(name) + "\" cannot be read");
  return mask.get();
}

IconTable::IconTable(std::initializer_list<std::pair<RsrcID, std::string_view>> icons) {
  // An id that is already there keeps its first name.
  IconNames().insert(icons.begin(), icons.end());
}

std::string_view IconTable::NameOf(RsrcID id) {
  const auto found = IconNames().find(id);
  return found == IconNames().end() ? std::string_view() : found->second;
}

}  // namespace qynui
