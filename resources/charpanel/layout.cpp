/*
 * Makes controls and arranges them in panels whose size follows from their contents. IconGrid sets
 * compact cells with icons for panels and bars, Form sets columns with text labels for dialogs,
 * and Page stacks finished parts inside a margin. They build up their frames through Add, with
 * children placed relative to the panel. A control arrives with its label in the tip, and the
 * layout either leaves it there or moves it into a visible text.
 */
#include "charpanel/layout.h"

#include <set>
#include <string>

#include "charpanel/actions.h"
#include "folvane/object/observer.h"
#include "folvane/widgets/event_handler.h"
#include "folvane/widgets/panels.h"

namespace charpanel {
namespace {

constexpr KvReal kIconColumnWidth = theme::kIconSize + 4;
constexpr KvReal kColumnGap = 24;
constexpr KvReal kPartGap = 16;

/// A widget only points to its name.
std::string_view Joined(std::string_view prefix, std::string_view name) {
  // Owns the joined names for as long as the program runs. The nodes of a set stay where they are
  // when others are inserted, so views handed out earlier remain valid; strings in a growing
  // vector could move.
  static std::set<std::string> names;
  return *names.insert(std::string(prefix) + std::string(name)).first;
}

bool IsBox(const WidgetResource& control) { return control.boss == kCheckBoxWidgetBoss; }

WidgetResource Placed(WidgetResource control, std::string_view prefix, const KvRect& frame) {
  control.name = Joined(prefix, control.name);
  control.frame = frame;
  return control;
}

WidgetResource Labelled(WidgetResource box) {
  // Moves the label from tip to text, so it does not appear a second time as a tip.
  box.text = std::exchange(box.tip, {});
  box.icon = {};
  return box;
}

void Add(WidgetResource& panel, WidgetResource child) {
  // A child's frame is relative to the panel, the panel's own is not: with the panel at left 12, a
  // child ending at 100 needs a right edge of 112. The frame can only grow, and the child must
  // have its final frame before the call.
  panel.frame.right = std::max(panel.frame.right, panel.frame.left + child.frame.right);
  panel.frame.bottom = std::max(panel.frame.bottom, panel.frame.top + child.frame.bottom);
  panel.children.push_back(std::move(child));
}

}  // namespace

WidgetResource CheckBox(std::string_view name, KvString label, ImplementationID observer) {
  return {.boss = kCheckBoxWidgetBoss, .name = name, .tip = std::move(label), .with = {{IObserver::kIID, observer}}};
}

WidgetResource DropDown(std::string_view name, KvString label, ImplementationID observer, std::vector<KvString> items) {
  return {.boss = kDropDownWidgetBoss,
          .name = name,
          .tip = std::move(label),
          .items = std::move(items),
          .with = {{IObserver::kIID, observer}, {IEventHandler::kIID, kClearableListEventHandlerImpl}}};
}

WidgetResource NumberField(std::string_view name, KvString label, ImplementationID observer, NumberFormat format,
                           std::vector<KvString> presets) {
  // Initializers run in the order written, so presets is tested here before it is moved into the
  // items below.
  return {.boss = presets.empty() ? kNumberFieldWidgetBoss : kNumberComboWidgetBoss,
          .name = name,
          .tip = std::move(label),
          .number = format,
          .items = std::move(presets),
          .with = {{IObserver::kIID, observer}}};
}

WidgetResource IconGrid(const Grid& grid, const Rows& rows) {
  WidgetResource panel{.frame = KvRect::At(grid.origin, {})};
  KvReal top = 0;
  for (const auto& row : rows) {
    KvRect place = KvRect::At({0, top}, grid.cell);
    for (const Cell& cell : row) {
      WidgetResource control = Placed(cell.widget, grid.prefix, place);
      // This test must precede the next one, which takes the remaining boxes, those with an icon,
      // as toggle buttons. Other controls get a separate icon in front.
      if (IsBox(control) && control.icon.empty()) {
        control = Labelled(std::move(control));
      } else if (IsBox(control)) {
        control.boss = kToggleButtonWidgetBoss;
      } else {
        Add(panel, {.boss = kIconWidgetBoss,
                    .frame = KvRect::At(place.left, top, theme::kIconSize, place.Height()),
                    .icon = control.icon,
                    .tip = control.tip});
        // Moves the left edge alone, so icon and control together fill the cell and do not reach
        // into the next one.
        control.frame.left += kIconColumnWidth;
      }
      Add(panel, std::move(control));
      place = place.MovedBy({grid.cell.x + grid.gap.x, 0});
    }
    // The gap after the last row does not count towards the size, since the frame grows with
    // children and not with top.
    top += grid.cell.y + grid.gap.y;
  }
  return panel;
}

WidgetResource Form(std::string_view prefix, const Rows& rows) {
  WidgetResource panel;
  KvReal top = 0;
  for (const auto& row : rows) {
    KvRect place = KvRect::At(0, top, kColumnWidth, kRowHeight);
    bool hasField = false;
    for (const Cell& cell : row) {
      WidgetResource control = Placed(cell.widget, prefix, place);
      place = place.MovedBy({kColumnWidth + kColumnGap, 0});
      // An empty cell has already moved place on, so it leaves its column free. The test uses the
      // cell's name, because the control's name has the prefix by now.
      if (cell.widget.name.empty()) continue;
      if (IsBox(control)) {
        Add(panel, Labelled(std::move(control)));
        continue;
      }
      hasField = true;
      // The label takes the control's locale, so the two are limited alike. It must be added
      // before the left edge moves, as it starts at the control's original position.
      Add(panel, {.boss = kStaticTextWidgetBoss,
                  .frame = KvRect::At(control.frame.Origin(), {kLabelWidth, kRowHeight}),
                  .text = std::exchange(control.tip, {}),
                  .locale = control.locale});
      control.frame.left += kLabelWidth;
      Add(panel, std::move(control));
    }
    // One field is enough to give the row the larger pitch; rows of check boxes sit closer
    // together.
    top += hasField ? kRowPitch : kRowHeight;
  }
  return panel;
}

WidgetResource Page(std::vector<WidgetResource> parts) {
  WidgetResource page;
  KvReal top = kDialogMargin;
  for (WidgetResource& part : parts) {
    part.frame = part.frame.MovedTo({kDialogMargin, top});
    top = part.frame.bottom + kPartGap;
    Add(page, std::move(part));
  }
  // The left and top margins are already in the positions of the parts, so the right and bottom
  // ones are added once at the end. Two parts of heights 40 and 60 give 40 + 16 + 60 plus two
  // margins.
  page.frame.right += kDialogMargin;
  page.frame.bottom += kDialogMargin;
  return page;
}

WidgetResource Title(KvString text) { return {.boss = kStaticTextWidgetBoss, .text = std::move(text)}; }

WidgetResource Unseen(std::initializer_list<Cell> controls) {
  WidgetResource panel{.shown = false};
  // The controls keep their plain names and get no frame, since the panel that holds them is
  // hidden.
  for (const Cell& cell : controls) panel.children.push_back(cell.widget);
  return panel;
}

WidgetResource OnlyInCJK(WidgetResource widget) {
  widget.locale = OnlyIn::kCJK;
  return widget;
}

std::vector<MenuResource> StylisticSetItems() {
  std::vector<MenuResource> items;
  items.reserve(kStylisticSetActions.count);
  for (int i = 0; i < kStylisticSetActions.count; ++i) items.push_back({.action = kStylisticSetActions[i]});
  return items;
}

}  // namespace charpanel
