/*
 * Lays out the flyout's controls from the filter tables and turns clicks on them into changes of
 * the active filter list. The constructor builds from top to bottom, each section starting where
 * the one before ended, and checks the options from a snapshot of the list. After that a click
 * first corrects the neighbouring options and then changes the list through the filter manager.
 * Classes are swapped in one edit of the list, while properties go through the manager's AddFilter
 * and RemoveFilter. The manager is held weakly, so every handler locks it first and stops there if
 * it is gone.
 */
#include "filter_flyout.h"

#include <cmath>

#include "active_filters.h"
#include "filter_analytics.h"
#include "folvane/fontmenu/popup_change.h"

using namespace qynui;

namespace {

constexpr KvReal kWidth = 236;
constexpr KvReal kMargin = 15;  ///< At the sides, and between controls.
constexpr KvReal kBottomMargin = 5;
constexpr KvReal kTextHeight = 21;
constexpr KvReal kCaptionHeight = 12;  ///< Less than the gap, so that a caption is nearest to its own control.
constexpr KvReal kClearAllTop = 10;
constexpr KvReal kHeadingLeft = 20, kHeadingWidth = 220, kFirstHeadingTop = 30;
constexpr KvReal kClassSize = 40;
constexpr std::size_t kClassesInRow = 4;
constexpr KvPoint kPropertySize{95, 34};
// Both grids end at the same right edge: four classes at 15 + 3 * 55 + 40 = 220, two properties at
// 15 + 110 + 95 = 220. A change to a size, a count or the margin has to keep them within kWidth.
constexpr std::size_t kPropertiesInRow = 2;
constexpr KvReal kRadius = 3;

constexpr TextStyle kHeadingStyle{.color = theme::kTextMuted, .size = 10, .bold = true};
constexpr TextStyle kCaptionStyle{.color = theme::kTextMuted, .size = 9, .align = Align::kCenter};

/// The frame of the cell at `index` in a grid that begins at the left margin.
KvRect Cell(std::size_t index, std::size_t columns, KvPoint size, KvReal top) {
  // Cells fill row by row. With 4 columns of 40 by 40, index 5 is row 1, column 1, so its left is
  // 15 + 55 = 70 and its top is 55 below the first row.
  const std::size_t row = index / columns;
  const std::size_t column = index % columns;
  return KvRect::At(
      {kMargin + static_cast<KvReal>(column) * (size.x + kMargin), top + static_cast<KvReal>(row) * (size.y + kMargin)},
      size);
}

class ClearAllButton final : public UI_Button {
 public:
  ClearAllButton() : UI_Button("Clear All"_key) { SetWantsKeyboardFocus(false); }

  void UI_Draw(Painter& painter) override {
    const KvColor color = UI_IsHovered() ? theme::kAccentPressed : theme::kAccent;
    painter.DrawText(GetText(), UI_GetBounds(), {.color = color, .align = Align::kRight});
  }
};

}  // namespace

/// A check box that shows a filter's icon: a tile by itself, or one segment of a row.
class FilterFlyout::Option final : public UI_Checkbox {
 public:
  /// `box` is the rounded rectangle that it is all or part of, in its own coordinates.
  Option(FilterID filter, bool checked, const KvRect& box) : UI_Checkbox({}, /*isToggle=*/true), id(filter), box_(box) {
    // Runs before the flyout attaches its handler, so the initial state cannot be taken for a
    // click.
    SetChecked(checked);
    SetWantsKeyboardFocus(false);
  }

  bool IsChecked() const { return GetValue() == TriState::kOn; }
  void SetChecked(bool checked) { SetValue(checked ? TriState::kOn : TriState::kOff); }

  void UI_Draw(Painter& painter) override {
    const KvRect bounds = UI_GetBounds();
    const KvColor fill = UI_IsHovered() ? theme::kHovered : theme::kField;
    // For a segment this is the rectangle of the whole row, so rounded corners fall only at the
    // row's two ends.
    painter.FillRect(box_, IsChecked() ? theme::kHighlight : fill, kRadius);
    painter.StrokeRect(box_, theme::kBorder, kRadius);
    // Neighbours share the line between them, which the right one draws.
    if (box_.left < 0) painter.FillRect(KvRect::At(0, 0, 1, bounds.Height()), theme::kBorder);
    painter.DrawIcon(InfoOf(id).icon, bounds, IsChecked() ? theme::kAccent : theme::kText);
  }

  const FilterID id;

 private:
  const KvRect box_;
};

FilterFlyout::FilterFlyout(const Ref<IFontFilterManager>& filters)
    : filters_(filters), activeAtFirst_(filters ? GetActiveFilterList() : FilterIDs()) {
  AddClearAllButton();
  AddHeading("ClassificationLabelStr"_key, kFirstHeadingTop);
  // The first row of classes begins at 30 + 21 + 15 = 66. The margin under the heading also has to
  // hold the captions, which sit above their controls.
  const KvReal classesEnd = AddClassifications(kFirstHeadingTop + kTextHeight + kMargin);
  AddHeading("PropertiesLabelStr"_key, classesEnd);
  const KvReal end = AddProperties(classesEnd + kTextHeight + kMargin);
  // Comes last because the height is known only once both sections are placed. The drop-down reads
  // these bounds to size and place its window.
  UI_SetLocalRectF(KvRect::At(0, 0, kWidth, end + kBottomMargin));
}

// Static, so that the drop-down button can ask it about active filters while no flyout exists.
bool FilterFlyout::Offers(FilterID id) {
  const auto has = [&](const FilterCategory* property) { return Contains(property->ids, id); };
  return IsClassification(id) || std::ranges::any_of(kFilterCategories.Properties(), has);
}

void FilterFlyout::AddClearAllButton() {
  // Rounded up so that a fractional text width is not cut off.
  const KvReal width = std::ceil(MeasureText("Clear All"_key));
  auto& button = UI_Add<ClearAllButton>(KvRect::At(kWidth - kMargin - width, kClearAllTop, width, kTextHeight));
  button.UI_SetNodeID("filter-flyout-clear");
  button.UI_SetToolTip("ClearFiltersText"_key);
  button.NotifyWhenChanged([this] { OnClearAll(); });
}

void FilterFlyout::AddHeading(const KvString& text, KvReal top) {
  UI_Add<UI_StaticText>(KvRect::At(kHeadingLeft, top, kHeadingWidth, kTextHeight), text, kHeadingStyle);
}

void FilterFlyout::AddCaption(const KvString& text, const KvRect& control) {
  const KvRect above = KvRect::At(control.left, control.top - kCaptionHeight, control.Width(), kCaptionHeight);
  // Widens the caption by floor(15 / 2) = 7 on both sides, for names longer than the control.
  // Neighbours are 15 apart, so their captions still keep 1 between them.
  UI_Add<UI_StaticText>(above.Inset(-std::floor(kMargin / 2), 0), text, kCaptionStyle);
}

KvReal FilterFlyout::AddClassifications(KvReal top) {
  KvRect frame;
  for (std::size_t index = 0; const FilterID id : kFilterCategories.classifiers.ids) {
    const std::string_view name = InfoOf(id).className;
    frame = Cell(index++, kClassesInRow, {kClassSize, kClassSize}, top);
    auto& option = UI_Add<Option>(frame, id, Contains(activeAtFirst_, id), frame.MovedTo({}));
    option.UI_SetNodeID(std::string(name));
    option.UI_SetToolTip(KvString::Key(name));
    option.NotifyWhenChanged([this, &option] { OnClassificationChanged(option); });
    // These pointers do not own the options. The options belong to the node tree and must stay in
    // it as long as the flyout can be clicked.
    options_.push_back(&option);
    AddCaption(KvString::Key(name), frame);
  }
  return frame.bottom + kMargin;
}

KvReal FilterFlyout::AddProperties(KvReal top) {
  KvRect frame;
  for (std::size_t index = 0; const FilterCategory* property : kFilterCategories.Properties()) {
    frame = Cell(index++, kPropertiesInRow, kPropertySize, top);
    AddPropertyRow(*property, frame);
    AddCaption(KvString::Key(property->nodeName), frame);
  }
  return frame.bottom + kMargin;
}

void FilterFlyout::AddPropertyRow(const FilterCategory& property, const KvRect& frame) {
  auto& row = UI_Add<UI_SubView>(frame);
  row.UI_SetNodeID(std::string(property.nodeName));
  // Segments take both their edges from this one function, so rounding leaves no gap or overlap. A
  // width of 95 with three ids gives edges 0, 32, 63 and 95.
  const auto edge = [&](std::size_t index) { return std::round(frame.Width() * index / property.ids.size()); };

  for (std::size_t index = 0; index < property.ids.size(); ++index) {
    const FilterID id = property.ids[index];
    // Compares with the category's one active filter, so at most one segment starts checked even
    // if the list holds several of them. Shifting the box by the segment's offset makes its left
    // negative for all but the first, which is how UI_Draw knows to draw a divider.
    auto& option = row.UI_Add<Option>({edge(index), 0, edge(index + 1), frame.Height()}, id,
                                      id == property.ActiveFilter(activeAtFirst_), frame.MovedTo({-edge(index), 0}));
    option.UI_SetNodeID(std::string(property.nodeName) + std::to_string(index));
    option.UI_SetToolTip(KvString::Key(InfoOf(id).label));
    // The handler keeps a reference to the category, so what is passed in must outlive the row.
    // The entries of kFilterCategories do; a local copy would not.
    option.NotifyWhenChanged([this, &property, &option] { OnPropertyOptionChanged(property, option); });
    options_.push_back(&option);
  }
}

void FilterFlyout::OnClassificationChanged(const Option& changed) {
  UncheckOthers(kFilterCategories.classifiers, changed.id);
  const Ref filters = filters_.Lock();
  if (!filters) return;

  FilterIDs ids = GetActiveFilterList();
  // Removes the changed class as well, so checking it cannot add a duplicate and unchecking it
  // needs no further step. With kSerif active, a click on kScript leaves kScript as the only
  // class.
  std::erase_if(ids, IsClassification);
  if (changed.IsChecked()) ids.push_back(changed.id);
  RunSetActiveFilterListCommand(*filters, std::move(ids));
  // The command only stores the list. The rebuild reads it from there, so it has to come second.
  filters->ApplyFilters();
  LogFilterSwitch(*filters, changed.id, changed.IsChecked());
}

void FilterFlyout::OnPropertyOptionChanged(const FilterCategory& property, const Option& changed) {
  UncheckOthers(property, changed.id);
  ApplyPropertyOption(property, changed.id, changed.IsChecked());
}

void FilterFlyout::ApplyPropertyOption(const FilterCategory& property, FilterID option, bool on) {
  const Ref filters = filters_.Lock();
  if (!filters) return;

  // Encloses the whole loop, in which the list may change and the rows be rebuilt more than once.
  const FontPopupChange change(filters);
  // Visits the whole category to keep it to one choice. Switching on the second of three removes
  // the first, adds the second and removes the third; switching off removes all three. Removing an
  // inactive filter costs no rebuild.
  for (const FilterID id : property.ids) {
    if (id == option && on) {
      filters->AddFilter(id);
    } else {
      filters->RemoveFilter(id);
    }
  }
  LogFilterSwitch(*filters, option, on);
}

void FilterFlyout::OnClearAll() {
  for (Option* option : options_) option->SetChecked(false);
  const Ref filters = filters_.Lock();
  if (!filters) return;

  const FontPopupChange change(filters);
  FilterIDs ids = GetActiveFilterList();
  // Filters that have no control here stay active, apart from kAllClasses, which is dropped by
  // name.
  std::erase_if(ids, [](FilterID id) { return id == FilterID::kAllClasses || Offers(id); });
  RunSetActiveFilterListCommand(*filters, std::move(ids));
  filters->ApplyFilters();
}

// Leaves the kept option as it is and does not check it, so after a click that unchecks it the
// category has none. The list spans all sections, hence the test for the category.
void FilterFlyout::UncheckOthers(const FilterCategory& category, FilterID kept) {
  for (Option* option : options_) {
    if (option->id != kept && Contains(category.ids, option->id)) option->SetChecked(false);
  }
}
