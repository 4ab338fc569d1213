#pragma once

#include <cmath>
#include <optional>

#include "folvane/fontmenu/font_menu_prefs.h"
#include "folvane/widgets/control_data.h"
#include "folvane/widgets/owner_draw.h"

inline constexpr const char* kSeparatorText = "-";

inline KvPoint AtLeastSmallestRow(KvPoint size) {
  constexpr KvPoint kSmallest{220, 21};
  return {std::max(size.x, kSmallest.x), std::max(size.y, kSmallest.y)};
}

/// For rows that are as high as those of a menu, and a quarter higher for large samples.
class MenuRowMeasurer : public CKvUnknown<IOwnerDrawItem> {
 public:
  using CKvUnknown::CKvUnknown;

  bool IsItemSelectable(int index) const final {
    return index < 0 || Query<IStringListControlData>(this)->IsItemEnabled(index);
  }

 protected:
  /// None for a preview size that the menus do not know.
  static std::optional<KvReal> RowHeight() {
    constexpr KvReal kLargeFactor = 1.25;
    switch (GetFontMenuPrefs().previewSize) {
      case PreviewSize::kSmall:
      case PreviewSize::kMedium: return kMenuRowHeight;
      case PreviewSize::kLarge: return std::trunc(kMenuRowHeight * kLargeFactor);
    }
    return std::nullopt;
  }
};
