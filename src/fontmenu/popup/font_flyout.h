#pragma once

#include <bitset>
#include <chrono>

#include "folvane/object/data.h"
#include "folvane/object/timer.h"
#include "fontmenu/popup_widgets.h"
#include "hosted_view.h"
#include "popup_context.h"

/// On the popup's tree: the pointer's position when it last chose a row, or when the rows last changed under it.
using IMousePositionData = IValueData<KvPoint, kMousePositionIID>;

/// Keeps the font tree, the menu's list selection and the name box in step, and lays the popup out.
class FontFlyout final : public FV_UI_ControlView<qynui::UI_SearchResultView> {
 public:
  using FV_UI_ControlView::FV_UI_ControlView;

  /// That of the popup which the widget is, or is in. Null outside one.
  static FontFlyout* Of(AnyInterface widget) { return GetNodeOf<FontFlyout>(QuerySelfOrParentFor<IOwnerLink>(widget)); }

  void SetSelectedIndex(int index) override;
  int GetSelectedIndex() const override { return selectedIndex_; }
  KvString GetSelectedText() const override;
  KvPoint UI_GetRecommendedSize() const override;
  void MoveSelection(int delta) override;
  void ClearSearch() override;
  void Search(const KvString& text) override;
  void FinishSelection(bool copyName) override;

  /// Showing starts the timer that lets the name box follow the tree's selection.
  void UI_Show(bool show) override;
  void UI_SizeChanged(const KvRect& frame) override;

  void SelectCurrentFontInList();
  void RequestCommit();

  /// Lays the content out and selects the default row.
  void UpdateLayout();

  /// The first half of that.
  void LayOutContent();

  /// A search or a filter has left no row.
  bool HasNoResults() const;

  /// Dropped while another is showing.
  void ShowNotice(const KvString& text, std::chrono::milliseconds time = kNoticeTime);

  /// Each is reported to analytics once in the flyout's life.
  enum class Use { kSearch, kTypeahead, kFavorite, kPreview, kCount };
  void LogFirstUse(Use use);

 private:
  static constexpr std::chrono::seconds kNoticeTime{2};
  static constexpr int kNoIndex = IDropDownListController::kNoSelection;

  template <class T = IControlView>
  Ref<T> Tree() const {
    return FindWidget<T>(host_, kSearchResultTreeWidgetID);
  }
  template <class T>
  Ref<T> Owner(KvIID iid = T::kIID) const {
    return QueryFromOwner<T>(host_, iid);
  }

  int MapToInstalledIndex(int index) const;
  void SelectIndexInTree();
  void SelectDefaultRow();
  NodeID FirstFamily() const;
  void CommitSelection();

  KvReal TreeTop() const;
  void LayOutBand();
  void LayOutPreviewControls();
  void LayOutMessages();
  void LayOutPrompt();
  void UpdateFilterControlsEnabled();

  int selectedIndex_ = kNoIndex;
  std::bitset<static_cast<std::size_t>(Use::kCount)> logged_;
  Timer noticeTimer_;
};

/// Shows a notice and answers true when there is no network.
bool RefuseIfOffline(AnyInterface widget);

// The flyout's texts.

/// Whether the filter band is wanted.
bool HasReportableFilters(const IFontFilterManager& filters);
KvString FilterInfoLine(const IFontFilterManager& filters);

/// Why there are no rows.
KvString EmptyStateMessage(const IFontFilterManager& filters);
