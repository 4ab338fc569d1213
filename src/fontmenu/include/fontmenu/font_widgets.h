#pragma once

#include "folvane/fontmenu/font_source.h"
#include "folvane/object/data.h"
#include "folvane/widgets/control_data.h"

// A panel shows the preview pair of its font widgets while the preview is on, and the plain pair while it is off.
inline constexpr WidgetID kPreviewFamilyWidgetID{0x6927};
inline constexpr WidgetID kPreviewStyleWidgetID{0x6928};
inline constexpr WidgetID kPlainFamilyWidgetID{0x6918};
inline constexpr WidgetID kPlainStyleWidgetID{0x6919};

// The parts of the family and style combo boxes.
inline constexpr ClassID kFontFamilyDropDownBoss{0x69A2};
inline constexpr ClassID kWODFontFamilyDropDownBoss{0x69DE};  ///< The host draws its rows.
inline constexpr ClassID kFontFamilyEditBoxBoss{0x69B1};
inline constexpr ClassID kWODFontStyleDropDownBoss{0x69E0};
inline constexpr ClassID kFontFamilyRowBoss{0x69EA};
inline constexpr ClassID kFontStyleRowBoss{0x69EB};

/// An `IStringListControlData` on a style widget: row for row, the untranslated names of its styles.
inline constexpr KvIID kRomanStyleNamesIID{0x6908};

/// On a drop-down: what its rows are drawn from. It keeps none of them alive, for they may be on its own boss.
class IFontWidgetOwnerDrawData : public IKvUnknown {
 public:
  static constexpr KvIID kIID{0x6906};

  virtual void SetStringList(const Ref<IStringListControlData>& list) = 0;
  virtual Ref<IStringListControlData> GetStringList() const = 0;
  virtual void SetFontSource(const Ref<IFontSource>& source) = 0;
  virtual Ref<IFontSource> GetFontSource() const = 0;
  virtual void SetFontListData(const Ref<IUIDListData>& families) = 0;
  virtual Ref<IUIDListData> GetFontListData() const = 0;
  virtual void Reset() = 0;
  virtual void SetRomanStyleNames(const Ref<IStringListControlData>& names) = 0;
  virtual Ref<IStringListControlData> GetRomanStyleNames() const = 0;
};

/// On a panel with a preview pair.
class IMMFamilyPSNameData : public IKvUnknown {
 public:
  static constexpr KvIID kIID{0x6907};

  /// The multiple-master name of the family that the panel shows, or else its PostScript name.
  virtual KvString GetMMFamilyPSName() const = 0;
};
