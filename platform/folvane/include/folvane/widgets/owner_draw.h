#pragma once

#include <optional>
#include <unordered_map>

#include "folvane/widgets/views.h"

/// On a drop-down whose rows are not plain text: their size.
class IOwnerDrawItem : public IKvUnknown {
 public:
  static constexpr KvIID kIID = NamedID("IOwnerDrawItem");

  /// The height of a row of the system's own menus.
  static constexpr KvReal kMenuRowHeight = theme::kControlHeight;

  virtual KvPoint MeasureItem(int index) const = 0;
  virtual bool IsItemSelectable(int index) const = 0;

  /// None leaves the list at the height of a menu's rows.
  virtual std::optional<KvReal> MeasureItemHeight(int index) const = 0;
};

/// Draws one row of an open list. Its boss's `IIntData` is the row's index, and its `IOwnerLink` names the drop-down.
/// It is highlighted under the pointer.
class QYDropDownElementView : public QYControlView {
 public:
  using QYControlView::QYControlView;

 protected:
  int GetRowIndex() const;
  Ref<IKvUnknown> GetDropDown() const;

  /// The baseline of interface text in the middle of the row.
  KvReal GetBaseline() const;
  void DrawBackground(qynui::Painter& painter) const;
};
/// The parent of the bosses of rows.
inline constexpr ClassID kDropDownElementBoss = NamedID("DropDownElementBoss");

/// A drop-down that has a view for each row, as large as the boss's `IOwnerDrawItem` says. A row's view is made when it
/// is first drawn, so a list of thousands opens at once. The boss's font source, if any, is refreshed before it opens.
class QYOwnerDrawDropDownListView : public QYDropDownListView {
 public:
  using QYDropDownListView::QYDropDownListView;

  /// Also runs before the list opens.
  virtual void LoadItems(bool force) = 0;

 protected:
  /// Drops all rows. The new ones are of this class.
  void ResetRows(ClassID rowBoss);

  qynui::UI_Menu::Options GetMenuOptions() override;

 private:
  void DrawRow(qynui::Painter& painter, int index, const KvRect& bounds, bool highlighted, bool current);

  ClassID rowBoss_{};
  std::unordered_map<int, Ref<IControlView>> rows_;
};

/// The view of a list of families whose rows the host draws.
inline constexpr ImplementationID kHostFontListViewImpl = NamedID("HostFontListView");
