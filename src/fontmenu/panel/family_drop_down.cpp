/*
 * Draws and measures the rows of the font family list. When the list loads, it makes its rows and
 * puts its strings and its font source into a holder on the drop-down; each row reads them back
 * from there when it is drawn, by its own index. The holder has weak references only, so a row
 * must cope with finding nothing. The preview preferences decide the height of a row and whether
 * it shows a sample, and a change in them makes the list build its rows again at the next load.
 */
#include "folvane/fontmenu/font_list_drawing.h"
#include "folvane/textpanel/font_observers.h"
#include "font_drop_down_list.h"
#include "fontmenu/font_menu_utils.h"
#include "fontmenu/font_widgets.h"
#include "plugin/factory.h"
#include "row_measurer.h"
#include "style_axis_table.h"

namespace {

constexpr KvReal kRowWidth = 430;
// Equal to the heights of `kSmallRows`, `kMediumRows` and `kLargeRows` in the popup, though no
// code ties them together.
constexpr KvReal kSmallRowHeight = 24;
constexpr KvReal kMediumRowHeight = 30;
constexpr KvReal kLargeRowHeight = 40;

constexpr KvReal kMarkLeft = 22;
constexpr KvReal kNameLeftWithPreview = 44;
constexpr KvReal kNameLeft = 27;
constexpr KvReal kNameMargin = 15;
constexpr KvReal kSampleWidth = 110;

/// In a list whose rows the host draws.
constexpr KvReal kWidthBesideSample = 305;

// Without a preview the size preference is ignored. A size that is neither small nor large counts
// as medium.
KvReal FamilyRowHeight() {
  const FontMenuValues& prefs = GetFontMenuPrefs();
  if (!prefs.preview || prefs.previewSize == PreviewSize::kSmall) return kSmallRowHeight;
  return prefs.previewSize == PreviewSize::kLarge ? kLargeRowHeight : kMediumRowHeight;
}

class QYFontFamilyDropDownListView final : public FontDropDownListView {
 public:
  using FontDropDownListView::FontDropDownListView;

  void LoadItems(bool force) override {
    const std::pair wanted(GetFontMenuPrefs().preview, GetFontMenuPrefs().previewSize);
    // Must come before `StartLoading`, which marks the rows as made. If they were built for a
    // medium preview and the preference is now large, the exchange stores the new pair and returns
    // the old one; the two differ, and the rows are made again even without `force`.
    if (std::exchange(builtFor_, wanted) != wanted) ForgetRows();
    if (StartLoading(force)) MakeRows(kFontFamilyRowBoss);
  }

 private:
  void PopUpClosed(bool chosen) override {
    // Closing the list without a choice sends nothing, so listeners on the session hear of real
    // choices only.
    if (chosen) Broadcast(GetExecutionContextSession(), kFontChosenFromListMsg, kFontCommitProtocol);
  }

  std::pair<bool, PreviewSize> builtFor_{true, PreviewSize::kMedium};
};
PERSISTENT_IMPLEMENTATION(QYFontFamilyDropDownListView);

/// The face in which a family's sample is drawn.
KvString PreviewFontNameForRow(const IFontSource& source, FontRowID row) {
  // Falls back to the row's own name when the row has no font, so `font` is used only where there
  // is one.
  const KvString name = source.GetRowFontName(row);
  const FontPtr& font = source.GetRowFont(row);
  // Not the PostScript name: the instances of a variable font may share one.
  return IsMultipleMasterName(name) || !font ? name : FullNameForInterface(*font);
}

class QYFontFamilyMenuElementView final : public QYDropDownElementView {
 public:
  using QYDropDownElementView::QYDropDownElementView;

  void QY_Draw(qynui::Painter& painter) const override {
    DrawBackground(painter);
    const Ref data = Query<IFontWidgetOwnerDrawData>(GetDropDown());
    const Ref drawing = Query<IFontListDrawing>(this);
    const Ref list = data ? data->GetStringList() : nullptr;
    const Ref source = data ? data->GetFontSource() : nullptr;
    // Reached with nothing to draw from once the list has closed and reset its holder; the row
    // then shows just its background.
    if (!list || !source || !drawing) return;

    // One index serves the strings and the font source, so both must keep their rows in the same
    // order.
    const int row = GetRowIndex();
    const KvString text = list->GetString(row);
    const KvRect frame = GetBounds();
    if (text == kSeparatorText) return drawing->DrawSeparator(painter, frame);
    // Only a name of exactly one part is drawn; any other leaves the row blank.
    if (UtilsBoss::QueryUtils<IFontNameUtils>()->Split(text).size() != 1) return;
    if (!GetFontMenuPrefs().preview)
      return painter.DrawText(text, {kNameLeft, 0, frame.right - kNameMargin, frame.bottom});

    // In a frame 430 wide the sample starts at 320 and the name runs from 44 to 305. Without a
    // preview the name would run from 27 to 415.
    const KvReal sampleLeft = frame.right - kSampleWidth;
    drawing->DrawLeadingMark(painter, {kMarkLeft, 0, frame.right, frame.bottom}, row);
    painter.DrawText(text, {kNameLeftWithPreview, 0, sampleLeft - kNameMargin, frame.bottom});
    drawing->DrawFamilySample(painter, PreviewFontNameForRow(*source, row), theme::kFontSize, frame,
                              {sampleLeft, GetBaseline()});
  }
};
PERSISTENT_IMPLEMENTATION(QYFontFamilyMenuElementView);

class QYFamilyOwnerDrawItem final : public CKvUnknown<IOwnerDrawItem> {
 public:
  using CKvUnknown::CKvUnknown;

  KvPoint MeasureItem(int) const override { return AtLeastSmallestRow({kRowWidth, FamilyRowHeight()}); }
  bool IsItemSelectable(int) const override { return true; }
  std::optional<KvReal> MeasureItemHeight(int index) const override { return MeasureItem(index).y; }
};
IMPLEMENTATION(QYFamilyOwnerDrawItem);

class FontFamilyOwnerDrawItem final : public MenuRowMeasurer {
 public:
  using MenuRowMeasurer::MenuRowMeasurer;

  /// A preview size that the menus do not know has no size of its own.
  KvPoint MeasureItem(int) const override {
    const std::optional<KvReal> height = RowHeight();
    if (!height) return AtLeastSmallestRow({});
    // Fractions are dropped before the sum: a sample column of 120.7 counts as 120 and asks for a
    // width of 425.
    const KvReal sample = std::trunc(HostSampleColumnWidth(*Query<IFontListDrawing>(this)));
    return AtLeastSmallestRow({sample + kWidthBesideSample, *height});
  }

  std::optional<KvReal> MeasureItemHeight(int index) const override { return MeasureItem(index).y; }
};
IMPLEMENTATION(FontFamilyOwnerDrawItem);

// Each getter locks its weak reference, so it answers null once the object is gone, and callers
// have to check.
class QYFontWidgetOwnerDrawData final : public CKvUnknown<IFontWidgetOwnerDrawData> {
 public:
  using CKvUnknown::CKvUnknown;

  void SetStringList(const Ref<IStringListControlData>& list) override { held_.list = list; }
  Ref<IStringListControlData> GetStringList() const override { return held_.list.Lock(); }
  void SetFontSource(const Ref<IFontSource>& source) override { held_.source = source; }
  Ref<IFontSource> GetFontSource() const override { return held_.source.Lock(); }
  void SetFontListData(const Ref<IUIDListData>& families) override { held_.families = families; }
  Ref<IUIDListData> GetFontListData() const override { return held_.families.Lock(); }
  // Drops all four references at once. `MakeRows` relies on this: it sets only the strings and the
  // source, so Roman names from an earlier filling would otherwise remain.
  void Reset() override { held_ = {}; }
  void SetRomanStyleNames(const Ref<IStringListControlData>& names) override { held_.romanNames = names; }
  Ref<IStringListControlData> GetRomanStyleNames() const override { return held_.romanNames.Lock(); }

 private:
  struct {
    WeakRef<IStringListControlData> list;
    WeakRef<IFontSource> source;
    WeakRef<IUIDListData> families;
    WeakRef<IStringListControlData> romanNames;
  } held_;
};
IMPLEMENTATION(QYFontWidgetOwnerDrawData);

}  // namespace
