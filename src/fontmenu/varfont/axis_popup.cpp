/*
 * Runs the popup in which the axes of a variable font are set. A press or the space bar on the
 * button builds a row for each axis, with a slider and a number edit that follow each other, and
 * opens the rows as a modal dialog by the button. Changes are not applied to the font here but
 * broadcast from the button, together with the row's index. That index stands for the axis, so the
 * rows must keep the order of the axes. Sizes are in units, and only the placing on the screen is
 * worked out in pixels.
 */
#include <cmath>

#include "folvane/textpanel/font_observers.h"
#include "folvane/widgets/event_handler.h"
#include "fontmenu/variable_fonts.h"
#include "plugin/factory.h"

using namespace qynui;

namespace {

constexpr KvReal kPopupWidth = 249;
constexpr KvReal kTallestPopup = 273;
constexpr KvReal kRowHeight = 52;
// The row heights follow from the rectangles below: the edit ends at 32 + 20 = 52 and the check
// box at 49 + 17 = 66. Moving either control means changing its height here too.
constexpr KvReal kRowHeightWithCheckBox = 66;
constexpr KvReal kSpacerHeight = 15;
constexpr KvReal kScrollBarSize = 12;
constexpr KvReal kRoomBelowClick = 24;

constexpr KvRect kLabelRect = KvRect::At(15, 15, 100, 12);
constexpr KvReal kDescenderRoom = 2;
constexpr KvRect kSliderRect = KvRect::At(15, 36, 155, 14);
constexpr KvRect kEditRect = KvRect::At(176, 32, 57, 20);
constexpr KvRect kCheckBoxRect = KvRect::At(35, 49, 160, 17);
constexpr std::size_t kEditPosition = 1;  ///< Among a row's children.

/// Between 0 and 1: one for each unit of the axis, but neither too few nor too many.
std::vector<float> ComputeAxisTicks(const VarFontAxisRecord& record) {
  constexpr double kHundredths = 100;
  constexpr double kFewestSteps = 20;
  constexpr double kMostSteps = 100;
  if (!record.hasRange) return {};
  // The ends are rounded outwards to hundredths, so a range from 0 to 24.996 counts as 25 and
  // gives 26 ticks. A range from 100 to 900 is held to 100 steps, and one from 0 to 1 is raised to
  // 20 steps of 0.05.
  const double range =
      std::ceil(record.maximum * kHundredths) / kHundredths - std::floor(record.minimum * kHundredths) / kHundredths;
  const double steps = std::clamp(range, kFewestSteps, kMostSteps);
  std::vector<float> ticks;
  for (int i = 0; i <= steps + kTolerance; ++i) ticks.push_back(static_cast<float>(i / steps));
  return ticks;
}

// Both numbers become floats before the division, as dividing the integers would drop the
// fraction.
double FromFixed(Fixed number) { return static_cast<float>(number) / static_cast<float>(kFixedOne); }

std::string MakeNodeID(const KvString& name, int index) { return name.Utf8() + std::to_string(index); }

/// No axis has the answer for a control that is in no row of a popup.
std::uint32_t RowIndexOfControl(const UI_Node& control) {
  const UI_Node* row = control.UI_GetParent();
  if (!row || !row->UI_GetParent()) return std::numeric_limits<std::uint32_t>::max();
  const auto rows = row->UI_GetParent()->UI_GetChildren();
  // The place is counted among all the children of the content view, hidden rows included. The
  // control must be a direct child of its row, since exactly two levels are climbed.
  return std::ranges::find(rows, row, &NodePtr::get) - rows.begin();
}

void NotifyAxisChange(const WeakRef<IKvUnknown>& button, const UI_InteractiveControlView& control,
                      InteractionPhase kind) {
  // The change is a local passed by address, so an observer has to copy what it wants to keep
  // before Broadcast returns.
  const AxisValueChange change{kind, control.GetValue(), RowIndexOfControl(control)};
  Broadcast(button.Lock(), kAxisValueChangedMsg, kAxisValueProtocol, &change);
}

/// Each change of `control` is copied to the other control of its row, and broadcast.
void Connect(UI_InteractiveControlView& control, UI_InteractiveControlView& other, const WeakRef<IKvUnknown>& button) {
  // The callback holds both controls by reference, which requires them to live equally long; as
  // children of one row they do. The button is held weakly and locked for each broadcast.
  const auto report = [&control, &other, button](InteractionPhase kind) {
    other.SetValue(control.GetValue());
    NotifyAxisChange(button, control, kind);
  };
  control.NotifyWhenChangedInteractively(report);
  // A change that is not part of an interaction has no phases, so it is reported as an ending one.
  control.NotifyWhenChanged([report] { report(InteractionPhase::kEnds); });
}

void AddCheckBox(UI_Node& row, const VarFontAxisRecord& record, const WeakRef<IKvUnknown>& button) {
  auto& box = row.UI_Add<UI_Checkbox>(kCheckBoxRect);
  // The first value is set before the callback is attached, so building the row does not broadcast
  // a tick.
  box.SetValue(record.checkBoxValue ? TriState::kOn : TriState::kOff);
  box.UI_SetNodeID(MakeNodeID("CheckBox", record.index));
  box.NotifyWhenChanged([&box, button] {
    const AxisCheckChange change{box.GetValue() == TriState::kOn, RowIndexOfControl(box)};
    Broadcast(button.Lock(), change.isTicked ? kTrueStateMsg : kFalseStateMsg, ITriStateControlData::kIID, &change);
  });
}

/// The named instance or, without one, the family's first font that has axes.
FontPtr VariableFontOf(const IVarFontAuxiliaryInfo& info) {
  const FamilyPtr& family = info.GetFontFamily();
  if (!family) return nullptr;
  // A face found by the instance name is taken as it is; the search for a variable face is only
  // the fallback.
  if (FontPtr named = family->QueryFace(info.GetInstanceName())) return named;
  const auto found = std::ranges::find_if(family->GetFaces(), [](auto& face) { return face->GetInfo().variable; });
  return found == family->GetFaces().end() ? nullptr : *found;
}

class VariableFontsUIUtils final : public CKvUnknown<IVariableFontsUIUtils> {
 public:
  using CKvUnknown::CKvUnknown;

  std::int32_t GetAxisCount(const IKvUnknown& button) const override {
    const Ref info = Query<IVarFontAuxiliaryInfo>(button);
    return info ? info->GetAxisCount() : 0;
  }

  NodePtr BuildAxisRow(const VarFontAxisRecord& record, IKvUnknown& button) const override {
    auto row = std::make_shared<UI_SubView>();
    row->UI_SetLocalRectF({0, 0, kPopupWidth, record.showCheckBox ? kRowHeightWithCheckBox : kRowHeight});

    auto& slider = row->UI_Add<UI_Slider>(kSliderRect);
    slider.UI_SetNodeID(MakeNodeID(record.sliderName, record.index));
    slider.SetTicks(ComputeAxisTicks(record));
    // The edit must stay the second child, since kEditPosition is used to give it the initial
    // focus.
    auto& edit = row->UI_Add<UI_UnitNumberEdit>(kEditRect);
    edit.UI_SetNodeID(MakeNodeID(record.editName, record.index));
    edit.SetDecimalPlaces(record.decimalPlaces);
    for (auto* control : std::initializer_list<UI_InteractiveControlView*>{&slider, &edit}) {
      // The extent is set before the value, so that the value meets the limits of its own axis.
      // Both come before Connect, which keeps the initial values from being broadcast.
      control->SetExtent(record.minimum, record.maximum);
      control->SetValue(record.value);
    }
    Connect(slider, edit, &button);
    Connect(edit, slider, &button);

    // The negative inset makes the label 2 taller at top and bottom, from 12 to 16, which leaves
    // room for descenders.
    row->UI_Add<UI_StaticText>(kLabelRect.Inset(0, -kDescenderRoom), record.labelText,
                               TextStyle{.size = record.labelFontSize});
    if (record.showCheckBox) AddCheckBox(*row, record, &button);
    return row;
  }

  void FillAxisRecord(std::int32_t axis, const IKvUnknown& button, VarFontAxisRecord& record) const override {
    const Ref info = Query<IVarFontAuxiliaryInfo>(button);
    const FontPtr font = info ? VariableFontOf(*info) : nullptr;
    const std::vector<FontAxis> axes = font ? font->GetAxes() : std::vector<FontAxis>();
    // An axis outside the font's list or the button's count leaves the record untouched. The
    // caller sees this from filled, which is set only at the end. Without info the list is empty,
    // so the test returns before info is used.
    if (axis < 0 || axis >= std::ssize(axes) || axis >= info->GetAxisCount()) return;

    const FontAxis& range = axes[axis];
    record.hidden = range.hidden;
    record.labelText = range.name;
    record.minimum = FromFixed(range.minimum);
    record.maximum = FromFixed(range.maximum);
    // The coordinate is held to the axis before it is converted: on an axis from 100 to 900, 950
    // becomes 900 and 50 becomes 100.
    record.value = FromFixed(std::max(range.minimum, std::min(info->GetCoordinates()[axis], range.maximum)));
    record.hasRange = record.filled = true;
  }
};
IMPLEMENTATION(VariableFontsUIUtils);

}  // namespace

// The rectangles and the click are in pixels, while the height is in units and is scaled here.
// With a scale of 2 and a height of 200, the popup goes below the button if the point (200 + 24) *
// 2 = 448 pixels under the click is on the screen. Otherwise it starts 400 pixels above the
// button's top.
KvPoint ComputePopupPosition(const KvRect& button, KvPoint click, KvReal height, const KvRect& screen, KvReal scale) {
  const bool roomBelow = screen.Contains(click + KvPoint{0, (height + kRoomBelowClick) * scale});
  const bool roomLeft = screen.Contains(click - KvPoint{kTallestPopup * scale, 0});
  return {roomLeft ? button.right - kPopupWidth * scale : button.left,
          roomBelow ? button.bottom : button.top - height * scale};
}

namespace {

class VarFontSliderPopupWidgetEH final : public QYControlEventHandler {
 public:
  using QYControlEventHandler::QYControlEventHandler;

  bool LButtonDn(const MouseEvent& event) override {
    RunPopup(event.position);
    return true;
  }

  bool LButtonUp(const MouseEvent&) override { return true; }

  /// Space presses any button.
  bool KeyDown(const KeyEvent& event) override {
    // A key has no click position, so the middle of the button stands in for it.
    if (event.key == Key::kSpace) RunPopup(ButtonRect().Center());
    return event.key == Key::kSpace;
  }

 private:
  KvRect ButtonRect() const { return GetNodeOf<UI_Node>(this)->UI_GetGlobalRect(); }

  /// The screen counts in its pixels, and the popup in units.
  KvPoint PopupPosition(KvPoint click, KvReal height) const {
    const KvReal scale = FV::os_utils::GetViewScaleFactorReal(*Query<IControlView>(this));
    const auto toPixels = [scale](const KvRect& rect) {
      return KvRect{rect.left * scale, rect.top * scale, rect.right * scale, rect.bottom * scale};
    };
    // The height goes in unscaled, because the function multiplies it by the scale itself; scaling
    // it here would count the scale twice.
    const KvPoint place = ComputePopupPosition(toPixels(ButtonRect()), {click.x * scale, click.y * scale}, height,
                                               toPixels(GetScreenRect()), scale);
    return {place.x / scale, place.y / scale};
  }

  void RunPopup(KvPoint click) {
    const auto popup = std::make_shared<UI_PopupModalDialog>("VarFontPopup");
    auto& scroller = popup->UI_Add<UI_ScrollView>({});
    const KvReal contentHeight = AddRows(scroller.GetContentView(), *popup);
    // The rows are built before anything is shown, as their total height sizes the dialog. Zero
    // means there is nothing to edit, and the popup is dropped unopened.
    if (contentHeight <= 0) return;

    // Four plain rows need 4 * 52 + 15 = 223 and fit. Five need 275, so the popup stops at 273 and
    // the content scrolls.
    const KvPoint size{kPopupWidth, std::min(contentHeight, kTallestPopup)};
    scroller.SetScrollBarSize(kScrollBarSize);
    scroller.SetContentRectF({0, 0, kPopupWidth, contentHeight});
    scroller.UI_SetLocalRectF(KvRect::At({}, size));

    const Ref sessionData = QuerySession<FolvaneSessionDataManager>();
    sessionData->Set(kAxisPopupOpenKey, true);
    // The key is removed on leaving the scope, however that happens, so it is set just for the
    // time the dialog runs.
    const OnScopeExit forget([&] { sessionData->Remove(kAxisPopupOpenKey); });
    popup->RunModal(KvRect::At(PopupPosition(click, size.y), size));
  }

  /// A hidden axis has a hidden row, so that a row's place is its axis. Answers the height, which has room for the
  /// spacer below the rows even when every axis is hidden; 0 for a font without axes.
  KvReal AddRows(UI_Node& content, UI_Window& popup) {
    const Ref utils = UtilsBoss::QueryUtils<IVariableFontsUIUtils>();
    const std::int32_t axes = utils ? utils->GetAxisCount(*this) : 0;
    if (axes < 1) return 0;
    KvReal height = 0;
    for (std::int32_t axis = 0; axis < axes; ++axis) {
      VarFontAxisRecord record;
      utils->FillAxisRecord(axis, *this, record);
      // One axis that cannot be filled cancels the whole popup, since leaving out its row would
      // shift the index of each axis after it.
      if (!record.filled) return 0;

      const NodePtr row = utils->BuildAxisRow(record, *this);
      content.UI_AddChild(row);
      row->UI_Show(!record.hidden);
      if (record.hidden) continue;
      // The height is still 0 only at the first visible row, so the focus goes to that row's edit.
      if (height == 0) popup.SetInitialFocus(row->UI_GetChildren()[kEditPosition]);
      // Visible rows are stacked without gaps. With three plain rows and the middle one hidden,
      // the others lie at 0 and 52, and the answer is 104 + 15 = 119.
      row->UI_SetLocalRectF(row->UI_GetBounds().MovedTo({0, height}));
      height += row->UI_GetBounds().Height();
    }
    return height + kSpacerHeight;
  }
};
IMPLEMENTATION(VarFontSliderPopupWidgetEH);

}  // namespace
