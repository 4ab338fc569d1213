#pragma once

#include <utility>

#include "folvane/widgets/owner_draw.h"
#include "fontmenu/font_widgets.h"

/// A family or style list whose rows the plug-in draws. Its rows are made when it is shown, and made again only when
/// they are forgotten or a caller forces it; when it closes, what its rows are drawn from is let go.
class FontDropDownListView : public QYOwnerDrawDropDownListView {
 public:
  using QYOwnerDrawDropDownListView::QYOwnerDrawDropDownListView;

  void WindowShown() override {
    QYOwnerDrawDropDownListView::WindowShown();
    LoadItems(false);
  }

  void WindowClosed() override {
    ForgetRows();
    Query<IFontWidgetOwnerDrawData>(this)->Reset();
  }

 protected:
  /// Whether `LoadItems` must make the rows. From then on they count as made.
  bool StartLoading(bool force) { return !std::exchange(loaded_, true) || force; }
  void ForgetRows() { loaded_ = false; }

  /// Makes the rows of `rowBoss` afresh, and answers what they are drawn from, reset to the list's own strings and
  /// its font source.
  Ref<IFontWidgetOwnerDrawData> MakeRows(ClassID rowBoss) {
    ResetRows(rowBoss);
    const Ref data = Query<IFontWidgetOwnerDrawData>(this);
    data->Reset();
    data->SetFontSource(QuerySelfOrParentFor<IFontSource>(this));
    data->SetStringList(Query<IStringListControlData>(this));
    return data;
  }

 private:
  bool loaded_ = false;
};
