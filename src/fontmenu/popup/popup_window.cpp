// The popup's window, its content view and the observer that keeps the tree current. All three share one boss.

#include "folvane/cloud/seeds.h"
#include "folvane/widgets/views.h"
#include "font_flyout.h"
#include "plugin/factory.h"

namespace {

class QYFontSearchPopupWindow final : public QYWindow {
 public:
  explicit QYFontSearchPopupWindow(IKvUnknown* boss)
      : QYWindow(boss, std::make_shared<qynui::UI_SearchResultFlyout>()) {}

  void CloseWindow() override {
    if (FontFlyout* flyout = FontFlyout::Of(this); flyout && flyout->UI_IsShown()) flyout->DismissPopup();
  }

 private:
  void ApplyWindowTheme() override {
    if (!std::exchange(themed_, true)) GetFrameNode().UI_SetBackground(theme::kField);
  }

  bool themed_ = false;
};
IMPLEMENTATION(QYFontSearchPopupWindow);

class QYFontSearchResultView final : public QYHostedWidgetView<FontFlyout> {
 public:
  explicit QYFontSearchResultView(IKvUnknown* boss) : QYHostedWidgetView(boss, nullptr) {
    Set_UI_Node(std::make_shared<FontFlyout>(*this));
  }

  void DoPostCreate() override {
    if (const Ref children = Query<IPanelControlData>(this); children->GetWidgets().empty()) {
      const Ref layout = CreateWidgetNoInit(IsAlternateLayout() ? kAlternateFontPopupView : kFontPopupView);
      SetFrame(layout->GetFrame());
      children->AddWidget(layout);
    }
    QYHostedWidgetView::DoPostCreate();
  }

  void WindowShown() override {
    GetNode().SelectCurrentFontInList();
    GetNode().LayOutContent();
    QYHostedWidgetView::WindowShown();
  }

  /// The window draws the border.
  void QY_Draw(qynui::Painter& painter) const override {
    if (const Ref colors = QuerySession<IInterfaceColors>())
      painter.FillRect(GetBounds(), colors->GetColor(InterfaceColor::kListBackground));
  }
};
PERSISTENT_IMPLEMENTATION(QYFontSearchResultView);

class FontSearchPopupWindowObserver final : public CObserver {
 public:
  using CObserver::CObserver;

  void AutoAttach() override {
    Observe(QueryFromOwner<ISubject>(this), kShownFontTreeIID);
    Observe(GetExecutionContextSession(), IFontMgr::kIID);
    Observe(GetExecutionContextSession(), IVellocFontSeedMgr::kIID);
    listed_ = {};
    Refresh();
  }

  void Update(const Notification& notification) override {
    if (notification.change == kShownFontTreeRebuiltMsg) Refresh();
    // A star is set when its row is filled, and the service can change a favourite.
    if (notification.change == kCloudFontsChangedMsg && IsExploring()) Refresh();
    // The Explore tab's message tells of the client, which may still be starting when the tab is opened.
    if (notification.change == kCloudClientStatusChangedMsg && IsExploring()) FontFlyout::Of(this)->LayOutContent();
    if (notification.change == kFontsChangedMsg && !GetSessionDataFlag(kPopupOpenKey))
      QueryFromOwner<IFontFilterManager>(this)->ApplyFilters();
  }

 private:
  struct Listing {
    FilterIDs filters;
    bool searching = false;
    std::vector<FontRowID> rows;

    bool operator==(const Listing&) const = default;
  };

  Listing CurrentListing() const {
    Listing listing{ActiveFilters(), IsSearching(this)};
    const FontHierarchy& shown = QueryFromOwner<IFontMenuTreeData>(this, kShownFontTreeIID)->GetHierarchy();
    for (const FontRowID family : shown.GetChildren(FontHierarchy::kRoot)) {
      listing.rows.push_back(family);
      std::ranges::copy(shown.GetChildren(family), std::back_inserter(listing.rows));
    }
    return listing;
  }

  void Refresh() {
    const Ref tree = FindWidget<ITreeViewMgr>(this, kSearchResultTreeWidgetID);
    FontFlyout& flyout = *FontFlyout::Of(this);
    // Work in the background rebuilds the tree too. When it changes no row, the user must not lose their place.
    if (Listing listing = CurrentListing(); listing != listed_) {
      listed_ = std::move(listing);
      // Rows that come up under a pointer at rest, as when Clear All takes the filter band away, take no selection.
      SetData<IMousePositionData>(tree, qynui::GetPointerPosition());
      tree->ClearTree();
      tree->ChangeRoot();
      flyout.UpdateLayout();
    } else {
      tree->RefreshRows();
      flyout.LayOutContent();
    }
  }

  std::optional<Listing> listed_;
};
IMPLEMENTATION(FontSearchPopupWindowObserver);

}  // namespace
