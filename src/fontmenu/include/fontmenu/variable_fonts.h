#pragma once

#include <vector>

#include "folvane/object/session.h"
#include "folvane/ui/value_controls.h"

/// Set exactly while the axis popup is open.
inline constexpr SessionDataKey kAxisPopupOpenKey{24};

// What the rows of the axis popup broadcast on the button's subject.
inline constexpr KvIID kAxisValueProtocol{0x63E};
inline constexpr ClassID kAxisValueChangedMsg{0x773};
inline constexpr ClassID kAxisValueChangingMsg{0x774};

struct AxisValueChange {
  qynui::InteractionPhase kind = qynui::InteractionPhase::kCancelled;  ///< `kEnds` for a committed change.
  double value = 0;
  std::uint32_t axisIndex = 0;
};

/// Comes with the state messages of `ITriStateControlData`.
struct AxisCheckChange {
  bool isTicked = false;
  std::uint32_t axisIndex = 0;
};

/// One row of the axis popup. Values are in the user's units.
struct VarFontAxisRecord {
  int decimalPlaces = 3;
  KvString editName = "EditText";
  bool hasRange = false;
  double maximum = 100;
  double minimum = 0;
  double value = 50;
  bool filled = false;  ///< It holds an axis of a font.
  KvString sliderName = "Slider";
  double labelFontSize = 11;
  KvString labelText = "Some Text";
  bool showCheckBox = false;
  bool checkBoxValue = false;
  int index = -1;  ///< Ends the name of each control.
  bool hidden = false;
};

/// A utility. `button` is any interface of the axes button.
class IVariableFontsUIUtils : public IKvUnknown {
 public:
  static constexpr KvIID kIID{0x22822};

  virtual std::int32_t GetAxisCount(const IKvUnknown& button) const = 0;

  /// Its children are the slider, the edit box, the label and perhaps a check box. The row's place among its siblings
  /// is the axis that it changes.
  virtual qynui::NodePtr BuildAxisRow(const VarFontAxisRecord& record, IKvUnknown& button) const = 0;

  /// Leaves the record unfilled when the button has no font with that axis.
  virtual void FillAxisRecord(std::int32_t axis, const IKvUnknown& button, VarFontAxisRecord& record) const = 0;
};

/// Where the axis popup opens, `height` units tall, for a press at `click` on the axes button: below the button with
/// their right edges aligned, wherever the screen has room for that. Positions and rectangles are global and in the
/// screen's pixels, of which there are `scale` to the unit.
KvPoint ComputePopupPosition(const KvRect& button, KvPoint click, KvReal height, const KvRect& screen, KvReal scale);
