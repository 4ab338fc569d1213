#include "folvane/fontmenu/font_list_drawing.h"
#include "folvane/fonts/font_mgr.h"
#include "folvane/textpanel/text_target.h"
#include "fontmenu/font_widgets.h"
#include "plugin/factory.h"
#include "row_measurer.h"
#include "style_axis_table.h"

namespace {

constexpr KvReal kNameLeft = 5;
constexpr KvReal kSampleOffset = 132;  ///< From the name's left.
constexpr KvReal kLeastGap = 8;
constexpr KvReal kWidthBesideSample = 142;

/// The row's style in the first of the target's families. Null when that is not installed.
FontPtr FaceOfRow(const IFontWidgetOwnerDrawData& data, int row) {
  const Ref romanNames = data.GetRomanStyleNames();
  const Ref names = romanNames ? romanNames : data.GetStringList();
  const UIDList families = GetData<IUIDListData>(data.GetFontListData());
  if (!names || families.empty()) return nullptr;
  return QuerySession<IFontMgr>()->QueryFace(families.front(), names->GetString(row));
}

DesignVector AxesOfStyle(const KvString& style) {
  const auto found = StyleAxisTable().find(style);
  return found == StyleAxisTable().end() ? DesignVector() : found->second;
}

class QYFontStyleDropDownListView final : public QYOwnerDrawDropDownListView {
 public:
  using QYOwnerDrawDropDownListView::QYOwnerDrawDropDownListView;

  void WindowShown() override {
    QYOwnerDrawDropDownListView::WindowShown();
    LoadItems(false);
  }

  void WindowClosed() override { Query<IFontWidgetOwnerDrawData>(this)->Reset(); }

  /// The styles change with every family, so the rows are never kept.
  void LoadItems(bool) override {
    ResetRows(kFontStyleRowBoss);
    const Ref data = Query<IFontWidgetOwnerDrawData>(this);
    data->Reset();
    data->SetStringList(Query<IStringListControlData>(this));
    data->SetFontListData(QuerySelfOrParentFor<IUIDListData>(this));
    data->SetRomanStyleNames(QuerySelfOrParentFor<IStringListControlData>(this, kRomanStyleNamesIID));
  }
};
PERSISTENT_IMPLEMENTATION(QYFontStyleDropDownListView);

class QYFontStyleMenuElementView final : public QYDropDownElementView {
 public:
  using QYDropDownElementView::QYDropDownElementView;

  void QY_Draw(qynui::Painter& painter) const override {
    const Ref data = Query<IFontWidgetOwnerDrawData>(GetDropDown());
    const Ref list = data ? data->GetStringList() : nullptr;
    const KvString text = list ? list->GetString(GetRowIndex()) : KvString();
    if (text.IsEmpty() || text == kSeparatorText) return;

    DrawBackground(painter);
    const KvReal nameWidth = painter.DrawTextAt(text, {kNameLeft, GetBaseline()});
    const FontPtr face = FaceOfRow(*data, GetRowIndex());
    const Ref drawing = Query<IFontListDrawing>(this);
    // A long name keeps its room, since it is what tells the styles apart.
    if (!face || !drawing || nameWidth + kLeastGap > kSampleOffset) return;
    drawing->DrawStyleSample(painter, face->GetFullName(), theme::kFontSize, {kNameLeft + kSampleOffset, GetBaseline()},
                             AxesOfStyle(text));
  }
};
PERSISTENT_IMPLEMENTATION(QYFontStyleMenuElementView);

class FontStyleOwnerDrawItem final : public MenuRowMeasurer {
 public:
  using MenuRowMeasurer::MenuRowMeasurer;

  KvPoint MeasureItem(int index) const override {
    const PreviewSize size = GetFontMenuPrefs().previewSize;
    const Ref drawing = Query<IFontListDrawing>(this);
    const KvReal measured = MeasureSample(*drawing, index, size);
    const KvReal sample = IsNear(measured, 0) ? drawing->GetSampleColumnWidth(size) : std::trunc(measured);
    return AtLeastSmallestRow({sample + kWidthBesideSample, RowHeight()});
  }

  KvReal MeasureItemHeight(int) const override { return RowHeight(); }

 private:
  KvReal MeasureSample(const IFontListDrawing& drawing, int row, PreviewSize size) const {
    const FontPtr face = FaceOfRow(*Query<IFontWidgetOwnerDrawData>(this), row);
    if (!face) return 0;
    const DesignVector axes = AxesOfStyle(Query<IStringListControlData>(this)->GetString(row));
    if (!IsMultipleMasterName(face->GetName()) || axes.empty()) return drawing.MeasureSample(face->GetFullName(), size);
    const Ref family = QueryParentFor<IMMFamilyPSNameData>(this);
    return drawing.MeasureSample(family ? family->GetMMFamilyPSName() : face->GetName(), size, axes);
  }
};
IMPLEMENTATION(FontStyleOwnerDrawItem);

using QYRomanStyleNamesListControlData = CStringListControlData;
PERSISTENT_IMPLEMENTATION(QYRomanStyleNamesListControlData);

using QYCharStyleTarget = TextAttributesTarget;

/// Lets the widgets of a style editor work on the attributes of its own boss, in place of the selection.
class QYCharStyleTargetServer final : public CTextTargetServer {
 public:
  using CTextTargetServer::CTextTargetServer;

  void AutoAttach() override { Observe(this, IAttributeListData::kIID); }

  void Update(const Notification& notification) override {
    if (!IsMuted() && notification.protocol == IAttributeListData::kIID) Notify(kTargetToWidgetMsg, *CreateTarget());
  }

  std::unique_ptr<ITextTargetAttributes> CreateTarget() const override {
    return std::make_unique<QYCharStyleTarget>(Query<IAttributeListData>(this));
  }
};
IMPLEMENTATION(QYCharStyleTargetServer);

class QYStyleMenuObservers final : public CControlViewObservers {
 public:
  using CControlViewObservers::CControlViewObservers;

  void OnDoAutoAttach(IControlView& view) override {
    AddObserverID(kTargetServerIID);
    AddObserverID(IObserver::kIID);
    CControlViewObservers::OnDoAutoAttach(view);
  }
};
PERSISTENT_IMPLEMENTATION(QYStyleMenuObservers);

}  // namespace
