/*
 * Registers view descriptions by ID and builds widget trees from them. ViewTable objects fill the
 * registry; CreateWidget looks a view up, builds the widget with its children recursively, and
 * then calls DoPostCreate on the root, when the whole tree exists.
 */
#include "folvane/widgets/resource.h"

#include <fmt/core.h>

#include <map>
#include <stdexcept>

#include "folvane/object/locale.h"
#include "folvane/widgets/control_view.h"

namespace {

std::map<RsrcID, WidgetResource>& Views() {
  static std::map<RsrcID, WidgetResource> views;
  return views;
}

}  // namespace

bool AppliesToLocale(OnlyIn locale) {
  // A resource for kCJK applies in a CJK locale, any other restricted one only outside it.
  return locale == OnlyIn::kAnyLocale || (locale == OnlyIn::kCJK) == WLocaleSetting::GetLocale().IsCJK();
}

ViewTable::ViewTable(std::initializer_list<std::pair<RsrcID, WidgetResource>> views) {
  for (const auto& view : views) {
    if (!Views().insert(view).second)
      throw std::logic_error(fmt::format("view {} is defined twice", ToNumber(view.first)));
  }
}

const WidgetResource* ViewTable::Find(RsrcID id) {
  const auto found = Views().find(id);
  // The pointer stays valid as tables are added, since std::map does not move its elements.
  return found == Views().end() ? nullptr : &found->second;
}

Ref<IControlView> CreateWidget(RsrcID view) {
  Ref widget = CreateWidgetNoInit(view);
  widget->DoPostCreate();
  return widget;
}

Ref<IControlView> CreateWidgetNoInit(RsrcID view) {
  const WidgetResource* resource = ViewTable::Find(view);
  if (!resource) throw std::logic_error(fmt::format("there is no view {}", ToNumber(view)));
  return CreateWidgetNoInit(*resource);
}

Ref<IControlView> CreateWidgetNoInit(const WidgetResource& resource) {
  Ref widget = Query<IControlView>(CreateBoss(resource.boss, resource.with));
  if (!widget) throw std::logic_error(fmt::format("the boss of the widget \"{}\" has no view", resource.name));
  widget->Configure(resource);
  // A default ID means no nested view; such a widget without children need not be a panel.
  if (resource.view == RsrcID{} && resource.children.empty()) return widget;

  const Ref panel = Query<IPanelControlData>(widget);
  if (!panel) throw std::logic_error(fmt::format("the widget \"{}\" has children but is no panel", resource.name));
  // The nested view becomes the first child, ahead of the listed ones, and is not filtered by
  // locale.
  if (resource.view != RsrcID{}) panel->AddWidget(CreateWidgetNoInit(resource.view));
  for (const WidgetResource& child : resource.children) {
    if (AppliesToLocale(child.locale)) panel->AddWidget(CreateWidgetNoInit(child));
  }
  return widget;
}
