/*
 * Paints the rows of drop-down menus through small row objects, one for each index. GetMenuOptions
 * loads the items, measures them and hands the menu a callback; the callback leads to DrawRow,
 * which creates a row object on first use, refreshes its state and lets it draw itself. A row
 * object stores just its index and a weak link to its list, and reads the rest from that list
 * while drawing.
 */
#include "folvane/widgets/owner_draw.h"

#include <cmath>

#include "folvane/fontmenu/font_list_drawing.h"
#include "folvane/object/data.h"
#include "folvane/object/implementations.h"
#include "folvane/widgets/field.h"

using qynui::Painter;

namespace {

// Text sits a little below the middle: a row 21 high has its centre at 10.5, which gives 14.5 and
// rounds up to 15.
constexpr KvReal kBaselineBelowMiddle = 4;
constexpr KvReal kCheckWidth = 24;

void FillRow(Painter& painter, const KvRect& bounds, bool highlighted) {
  const InterfaceColor color = highlighted ? InterfaceColor::kHighlight : InterfaceColor::kListBackground;
  // The list's border stays free.
  painter.FillRect(bounds.Inset(1, 0), QuerySession<IInterfaceColors>()->GetColor(color));
}

}  // namespace

int QYDropDownElementView::GetRowIndex() const { return GetData<IIntData>(this); }

// The list owns its rows through rows_, so the way back is weak; a strong link would form a cycle
// that keeps both alive.
Ref<IKvUnknown> QYDropDownElementView::GetDropDown() const { return GetData<IOwnerLink>(this).Lock(); }

KvReal QYDropDownElementView::GetBaseline() const { return std::ceil(GetBounds().Center().y + kBaselineBelowMiddle); }

void QYDropDownElementView::DrawBackground(Painter& painter) const { FillRow(painter, GetBounds(), IsHilited()); }

// DrawRow creates rows from rowBoss_, so this has to run before the first row is drawn.
void QYOwnerDrawDropDownListView::ResetRows(ClassID rowBoss) {
  rowBoss_ = rowBoss;
  rows_.clear();
}

qynui::UI_Menu::Options QYOwnerDrawDropDownListView::GetMenuOptions() {
  const Ref source = Query<IFontSource>(this);
  // Comes before the measuring below, which needs the items in place. The argument is true only
  // when a font source exists and reports a change.
  LoadItems(source && source->Refresh());

  const Ref measurer = Query<IOwnerDrawItem>(this);
  const Ref field = Query<QYFieldView>(GetParent());
  const int current = field ? field->FindCurrentItem() : Query<IDropDownListController>(this)->GetSelected();
  // The rows of families leave room for a mark.
  const int marked = source ? current : IDropDownListController::kNoSelection;
  // With no current item the width is taken from item 0.
  return {.width = measurer->MeasureItem(std::max(current, 0)).x,
          .rowHeight = measurer->MeasureItemHeight(0).value_or(IOwnerDrawItem::kMenuRowHeight),
          .drawRow = [weak = WeakRef(this), marked](Painter& painter, int index, const KvRect& bounds, bool hilited) {
            if (const Ref self = weak.Lock()) self->DrawRow(painter, index, bounds, hilited, index == marked);
          }};
}

void QYOwnerDrawDropDownListView::DrawRow(Painter& painter, int index, const KvRect& bounds, bool highlighted,
                                          bool current) {
  Ref<IControlView>& row = rows_[index];
  if (!row) {
    row = CreateObject<IControlView>(rowBoss_);
    SetData<IIntData>(row, index);
    SetData<IOwnerLink>(row, WeakRef<IKvUnknown>(this));
  }
  // A row that is kept may show another entry now.
  row->Enable(Query<IOwnerDrawItem>(this)->IsItemSelectable(index));
  row->SetFrame(bounds);
  // Reads the state set by Enable above, so a row that cannot be selected never lights up under
  // the pointer.
  row->Hilite(highlighted && row->IsEnabled());
  if (row->IsHilited()) FillRow(painter, bounds, true);
  Query<QYControlView>(row)->QY_Draw(painter);
  // Drawn last, or the background painted by the row would cover the mark.
  if (current) painter.DrawIcon("check", {0, 0, kCheckWidth, bounds.bottom}, theme::kText);
}

namespace {

constexpr ClassID kHostFontRowBoss = NamedID("HostFontRowBoss");
constexpr ImplementationID kHostFontRowViewImpl = NamedID("HostFontRowView");

class HostFontRowView final : public QYDropDownElementView {
 public:
  using QYDropDownElementView::QYDropDownElementView;

  void QY_Draw(Painter& painter) const override {
    constexpr KvReal kGap = 8;
    const Ref source = Query<IFontSource>(GetDropDown());
    const Ref drawing = Query<IFontListDrawing>(GetDropDown());
    // Both come from the list behind the weak link; without them not even the background is
    // painted.
    if (!source || !drawing) return;
    const KvRect frame = GetBounds();
    DrawBackground(painter);
    if (source->IsSeparatorRow(GetRowIndex())) return drawing->DrawSeparator(painter, frame);

    const FontMenuValues& prefs = GetFontMenuPrefs();
    // Columns are laid out from the right. In a frame 300 wide with a sample column of 100, the
    // sample starts at 192 and the name ends at 184; with no preview the name runs to 284.
    const KvReal sampleLeft = frame.right - kGap - (prefs.preview ? HostSampleColumnWidth(*drawing) : 0);
    painter.DrawText(source->GetRowText(GetRowIndex()), {kCheckWidth, 0, sampleLeft - kGap, frame.bottom});
    if (!prefs.preview) return;
    drawing->DrawFamilySample(painter, source->GetRowFontName(GetRowIndex()), theme::kFontSize, frame,
                              {sampleLeft, GetBaseline()});
  }
};
HOST_PERSISTENT_IMPLEMENTATION(HostFontRowView);

class HostFontListView final : public QYOwnerDrawDropDownListView {
 public:
  using QYOwnerDrawDropDownListView::QYOwnerDrawDropDownListView;
  // The flag can be ignored because row texts are read from the source at each draw.
  void LoadItems(bool) override { ResetRows(kHostFontRowBoss); }
};
HOST_PERSISTENT_IMPLEMENTATION(HostFontListView);

const BossTable kBosses{
    {.id = kDropDownElementBoss,
     .parent = kBaseWidgetBoss,
     .with = {{IIntData::kIID, kIntDataImpl}, {IOwnerLink::kIID, kOwnerLinkImpl}}},
    {.id = kHostFontRowBoss, .parent = kDropDownElementBoss, .with = {{IControlView::kIID, kHostFontRowViewImpl}}},
};

}  // namespace
