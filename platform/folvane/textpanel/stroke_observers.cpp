/*
 * Provides the drop-downs for stroke colours and stroke types, the observers that bind them to
 * attributes, and the rules that disable tint and overprint controls. Selections are plain
 * indices, so each list's strings must keep the order of the data behind them: the boss's UID list
 * for colours, GetStrokeTypes for types. Colour lists are filled on the first read from a target,
 * type lists when the widget is configured. The enabling rules look up related widgets by ID and
 * read their current state.
 */
#include "folvane/textpanel/stroke_observers.h"

#include "folvane/object/implementations.h"
#include "folvane/text/colors.h"
#include "folvane/text/composition.h"
#include "folvane/widgets/field.h"
#include "folvane/widgets/views.h"

namespace {

/// The entry of `entries` that the drop-down has selected.
template <class Entries>
auto SelectedOf(AnyInterface list, const Entries& entries) {
  const Ref controller = Query<IDropDownListController>(list);
  const int index = controller ? controller->GetSelected() : IDropDownListController::kNoSelection;
  return index >= 0 && index < std::ssize(entries) ? std::optional(entries[index]) : std::nullopt;
}

std::optional<UID> SelectedColor(AnyInterface list) { return SelectedOf(list, GetData<IUIDListData>(list)); }

class ColorListView final : public QYDropDownListView {
 public:
  using QYDropDownListView::QYDropDownListView;

 private:
  qynui::UI_PopupListBox::Picture GetItemPicture(int index) const override {
    const UID uid = GetData<IUIDListData>(this).at(index);
    // NOLINTNEXTLINE(bugprone-unchecked-optional-access): the list holds swatches and unnamed colours, found by both
    return [uid, color = FindColor(uid)->color](qynui::Painter& painter, const KvRect& chip) {
      constexpr KvReal kRadius = 2;
      painter.FillRect(chip, uid == swatch::kNone ? theme::kField : color, kRadius);
      // A diagonal from bottom left to top right marks the "none" swatch, which gets the field
      // colour as its fill.
      if (uid == swatch::kNone) painter.DrawLine({chip.left, chip.bottom}, {chip.right, chip.top}, theme::kWarning);
      painter.StrokeRect(chip, theme::kBorderHovered, kRadius);
    };
  }
};

class StrokeTypeListView final : public QYDropDownListView {
 public:
  using QYDropDownListView::QYDropDownListView;

  void Configure(const WidgetResource& resource) override {
    QYDropDownListView::Configure(resource);
    // Adds names in table order, because GetItemPicture and the type observer use the item index
    // as an index into GetStrokeTypes.
    for (const StrokeType& type : GetStrokeTypes()) Query<IStringListControlData>(this)->AddString(type.name);
  }

 private:
  qynui::UI_PopupListBox::Picture GetItemPicture(int index) const override {
    return [type = GetStrokeTypes()[index].id](qynui::Painter& painter, const KvRect& room) {
      constexpr KvReal kWeight = 4;
      DrawStroke(painter.Context(), room.Centered({room.Width(), kWeight}), type, theme::kTextMuted, {.alpha = 0});
    };
  }
};

constexpr ImplementationID kColorListViewImpl = NamedID("ColorListView");
constexpr ImplementationID kStrokeTypeListViewImpl = NamedID("StrokeTypeListView");
HOST_PERSISTENT_IMPLEMENTATION(ColorListView);
HOST_PERSISTENT_IMPLEMENTATION(StrokeTypeListView);

const BossTable kBosses{
    {.id = kColorListWidgetBoss,
     .parent = kDropDownWidgetBoss,
     .with = {{IControlView::kIID, kColorListViewImpl}, {IUIDListData::kIID, kUIDListDataImpl}}},
    {.id = kStrokeTypeListWidgetBoss,
     .parent = kDropDownWidgetBoss,
     .with = {{IControlView::kIID, kStrokeTypeListViewImpl}}},
};

}  // namespace

// With no type selected the answer is true, the same as for a type with gaps.
bool CheckStrokeTypeForGap(AnyInterface widget, WidgetID typeList) {
  const auto type = SelectedOf(RelatedWidget(widget, typeList), GetStrokeTypes());
  return !type || type->hasGaps;
}

// No selection isn't the same as the none swatch: an empty optional compares unequal to it, so the
// result is false.
bool CheckStrokeColorIsNone(AnyInterface widget, WidgetID colorList) {
  return SelectedColor(RelatedWidget(widget, colorList)) == swatch::kNone;
}

void TAColorObserver::Init() { ListColors(UtilsBoss::QueryUtils<ISwatchUtils>()->GetSwatchList()); }

// Replaces names and UIDs together. SelectedColor turns the selected index into a UID, so changing
// only one of them would pick wrong colours.
void TAColorObserver::ListColors(const UIDList& colors) {
  const Ref list = Query<IStringListControlData>(this);
  list->Clear();
  SetData<IUIDListData>(this, colors);
  // NOLINTNEXTLINE(bugprone-unchecked-optional-access): callers list swatches and unnamed colours, found by both
  for (const UID color : colors) list->AddString(FindColor(color)->name);
}

bool TAColorObserver::TargetToWidget(const ITextTargetAttributes& target) {
  // The exchange returns the old flag, so Init runs on the first read only. It has to precede the
  // search below, which needs the list.
  if (!std::exchange(initialized_, true)) Init();
  const auto values = target.GetAttributes(Bound().attribute);
  if (values.size() != 1) return SetWidgetToUnknown();
  const UIDList colors = GetData<IUIDListData>(this);
  // A colour that isn't listed gives the index one past the end: 5 in a list of five. SelectedOf
  // turns such an index into an empty optional.
  Query<IDropDownListController>(this)->Select(std::ranges::find(colors, values.front().As<UID>()) - colors.begin());
  return true;
}

bool TAColorObserver::SetAttribute(Attribute& attribute) const {
  const auto color = SelectedColor(this);
  // Keeps the attribute's class and replaces its value with the selected UID. Without a selection
  // the attribute is untouched and the write stops.
  if (color) attribute = {AttributeKey<UID>(ToNumber(attribute.GetClass())), *color};
  return color.has_value();
}

bool TATypeObserver::ApplyAttrToWidget(const Attribute& attribute, bool mixed) {
  if (mixed) return SetWidgetToUnknown();
  const auto types = GetStrokeTypes();
  Query<IDropDownListController>(this)->Select(std::ranges::find(types, attribute.As<std::int32_t>(), &StrokeType::id) -
                                               types.begin());
  return true;
}

bool TATypeObserver::SetAttribute(Attribute& attribute) const {
  const auto type = SelectedOf(this, GetStrokeTypes());
  return type && attribute.SetNumber(type->id);
}

void TATintObserver::UpdateTintWidgetBasedOnColor(WidgetID colorList) {
  CheckStrokeColorIsNone(this, colorList) ? DisableWidget() : EnableWidget();
}

// Subscribes to the two inputs that UpdateOverprintWidgetBasedOnColorOrTint reads.
void TAOverprintObserver::AttachToColorTintWidgets(WidgetID colorList, WidgetID tintField) {
  Observe(RelatedWidget(this, colorList), IDropDownListController::kIID);
  Observe(RelatedWidget(this, tintField), ITextControlData::kIID);
}

// Takes the tint field first, whereas AttachToColorTintWidgets takes the colour list first; both
// are WidgetIDs, so the compiler accepts either order.
void TAOverprintObserver::UpdateOverprintWidgetBasedOnColorOrTint(WidgetID tintField, WidgetID colorList) {
  const Ref tint = RelatedWidget<ITextValue>(this, tintField);
  // A disabled tint field counts like a tint of 0. A blank one has no value, which is not 0, and
  // leaves overprint available unless the colour is none.
  const bool noTint = tint && (!Query<IControlView>(tint)->IsEnabled() || tint->GetTextAsValue() == 0);
  noTint || CheckStrokeColorIsNone(this, colorList) ? DisableWidget() : EnableWidget();
}
