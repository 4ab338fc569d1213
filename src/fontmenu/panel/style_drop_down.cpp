#include "folvane/fontmenu/font_list_drawing.h"
#include "folvane/fonts/font_mgr.h"
#include "folvane/textpanel/text_target.h"
#include "font_drop_down_list.h"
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

class QYFontStyleDropDownListView final : public FontDropDownListView {
 public:
  using FontDropDownListView::FontDropDownListView;

  /// The rows stay until the window closes: each draws whatever style its index holds at the time, and unlike the
  /// families they do not depend on the preview preferences. A list without a choice keeps none: choosing its first
  /// style here would tell the observer, which would apply that style to text of several styles.
  void LoadItems(bool force) override {
    if (!StartLoading(force)) return;
    const Ref data = MakeRows(kFontStyleRowBoss);
    data->SetFontListData(QuerySelfOrParentFor<IUIDListData>(this));
    data->SetRomanStyleNames(QuerySelfOrParentFor<IStringListControlData>(this, kRomanStyleNamesIID));
  }
};
PERSISTENT_IMPLEMENTATION(QYFontStyleDropDownListView);

/// The list draws the highlight; a style row draws only its name and its sample.
class QYFontStyleMenuElementView final : public QYDropDownElementView {
 public:
  using QYDropDownElementView::QYDropDownElementView;

  void QY_Draw(qynui::Painter& painter) const override {
    const Ref data = Query<IFontWidgetOwnerDrawData>(GetDropDown());
    const Ref list = data ? data->GetStringList() : nullptr;
    if (!list) return;
    const KvString text = list->GetString(GetRowIndex());
    if (text == kSeparatorText) return;

    const KvPoint name{kNameLeft, GetBaseline()};
    const FontPtr face = FaceOfRow(*data, GetRowIndex());
    const Ref drawing = Query<IFontListDrawing>(this);
    if (!face || !drawing) {
      painter.DrawTextAt(text, name);
      return;
    }
    // Every sample starts at one place; a name too long for the room before it is shortened, not run under it.
    const KvReal sampleLeft = kNameLeft + kSampleOffset;
    if (qynui::MeasureText(text) + kLeastGap > kSampleOffset)
      painter.DrawText(text, {kNameLeft, 0, sampleLeft - kLeastGap, GetBounds().bottom});
    else
      painter.DrawTextAt(text, name);
    drawing->DrawStyleSample(painter, face->GetFullName(), theme::kFontSize, {sampleLeft, name.y}, AxesOfStyle(text));
  }
};
PERSISTENT_IMPLEMENTATION(QYFontStyleMenuElementView);

class FontStyleOwnerDrawItem final : public MenuRowMeasurer {
 public:
  using MenuRowMeasurer::MenuRowMeasurer;

  /// A preview size that the menus do not know gets the least room when its sample cannot be measured.
  KvPoint MeasureItem(int index) const override {
    const std::optional<KvReal> height = RowHeight();
    const PreviewSize size = GetFontMenuPrefs().previewSize;
    const Ref drawing = Query<IFontListDrawing>(this);
    const KvReal measured = MeasureSample(*drawing, index, size);
    const KvReal unmeasured = height ? drawing->GetSampleColumnWidth(size) : 0;
    const KvReal sample = IsNear(measured, 0) ? unmeasured : std::trunc(measured);
    return AtLeastSmallestRow({sample + kWidthBesideSample, height.value_or(0)});
  }

  std::optional<KvReal> MeasureItemHeight(int) const override { return RowHeight(); }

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

  /// The observers read the style again when its attributes change, and when another document comes to the front.
  void Update(const Notification& notification) override {
    if (IsMuted()) return;
    const KvIID* changed = notification.Data<const KvIID>();
    if (notification.protocol == IAttributeListData::kIID ||
        (notification.protocol == kActiveContextProtocol && changed && *changed == kFrontDocumentIID)) {
      Notify(kTargetToWidgetMsg, *CreateTarget());
    }
    CTextTargetServer::Update(notification);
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
