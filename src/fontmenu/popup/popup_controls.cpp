// The controls around the popup's tree, and those of the menu's own box.

#include "folvane/widgets/popup_controls.h"

#include <cmath>

#include "folvane/cloud/browser.h"
#include "folvane/textpanel/font_observers.h"
#include "font_flyout.h"
#include "plugin/factory.h"

using qynui::SearchPolicy;

namespace {

// Keeps the tab bar and the active filters in step both ways: a click on the bar swaps the
// filters, and a change of the filter list moves the bar. It also holds the list selection that
// Find had while the user is on Explore.
class FontMenuButtonBarObserver final : public CObserver {
 public:
  using CObserver::CObserver;

  /// Every opening starts on Find. The narrow layout has no tabs, and its strip carries this observer for that alone.
  void AutoAttach() override {
    // The bar is set before it is observed, so this first value cannot come back as a switch of
    // tabs and be logged as one.
    ShowTab(kFindTab);
    Observe(this, kButtonBarProtocol);
    Observe(GetSessionPreferences(), IActiveFontFilterListData::kIID);
    IVellocUtils::Get()->LogAnalytics("font_menu_opened", "findOpened");
    // Must be asked before the filters are reset: it looks for the very filters that the next line
    // removes.
    const bool shownOffFindTab = IsOffFindTab();
    ReturnToFindTab(*QueryFromOwner<IFontFilterManager>(this));
    // The popup was shown on Explore or on similar fonts, and so with no installed font selected. Back on Find it
    // starts at the current one, as a showing does.
    if (FontFlyout* flyout = FontFlyout::Of(this); flyout && shownOffFindTab) {
      flyout->SelectCurrentFontInList();
      flyout->UpdateLayout();
    }
  }

  void Update(const Notification& notification) override {
    // A notification under any other protocol means that the filters may have changed, so the tab
    // is derived from them. Without the Explore filter the bar stands at Find, even if the Find
    // filter is missing too.
    if (notification.protocol != kButtonBarProtocol) return ShowTab(IsExploring() ? kExploreTab : kFindTab);
    const qynui::UI_ButtonBar* bar = Bar();
    if (!bar) return;
    const bool toFind = bar->GetValue() == kFindTab;
    toFind ? ShowFindTab() : ShowExploreTab();
    IVellocUtils::Get()->LogAnalytics("TabSwitch", toFind ? "toFindTab" : "toExploreTab");
  }

 private:
  static constexpr int kFindTab = 1;
  static constexpr int kExploreTab = 2;

  /// Null where there are no tabs.
  qynui::UI_ButtonBar* Bar() const { return GetNodeOf<qynui::UI_ButtonBar>(this); }

  void ShowTab(int tab) const {
    if (qynui::UI_ButtonBar* bar = Bar()) bar->SetValue(tab);
  }

  /// The similar-fonts filter must go first: removing it brings back the tab that it had put aside.
  void Replace(std::initializer_list<FilterID> former, FilterID tab) const {
    const Ref filters = QueryFromOwner<IFontFilterManager>(this);
    for (const FilterID id : former) filters->RemoveFilter(id);
    filters->AddFilter(tab);
  }

  void ShowFindTab() {
    Replace({FilterID::kSimilar, FilterID::kExploreTab}, FilterID::kFindTab);
    // During a search the rows are the search's results, so the saved selection is not brought
    // back over them.
    if (IsSearching(this)) return;
    const Ref list = QueryFromOwner<IDropDownListController>(this);
    // Selecting in the list can apply the font. The switch stays off until the method returns, so
    // it covers both the selection and the default row that the layout selects: going back to Find
    // shows the former choice without applying it again.
    const auto notApplied = ScopedApplySwitch(Query<IBoolData>(list, kAppliesChoiceIID), false);
    list->Select(savedIndex_);
    FontFlyout::Of(this)->UpdateLayout();
  }

  void ShowExploreTab() {
    // Read first, so that nothing the filter change or the deselection does to the list's
    // selection can reach the saved index.
    savedIndex_ = QueryFromOwner<IDropDownListController>(this)->GetSelected();
    Replace({FilterID::kSimilar, FilterID::kFindTab}, FilterID::kExploreTab);
    RelatedWidget<ITreeViewController>(this, kSearchResultTreeWidgetID)->DeselectAll();
  }

  // The list's index at the latest switch to Explore; no selection until the first one.
  int savedIndex_ = IDropDownListController::kNoSelection;
};
IMPLEMENTATION(FontMenuButtonBarObserver);

// One of three buttons that act as a radio group. They share no state but the preview size in the
// preferences: the clicked button stores its size there, and each button, observing the
// preferences, sets itself on or off by comparing that size with its own.
class SampleFontSizePushButtonObserver final : public CObserver {
 public:
  using CObserver::CObserver;

  void AutoAttach() override {
    Observe(this, IBooleanControlData::kIID);
    Observe(GetSessionPreferences(), IFontMenuPrefs::kIID);
    ShowPreference();
  }

  /// Exactly one of the three buttons is on, also after a click on that one.
  void Update(const Notification& notification) override {
    if (notification.change == kTrueStateMsg) Choose();
    // Runs after every change. A click on the button that is on turns it off, which chooses
    // nothing; the preference still equals its size, so this line turns it on again.
    ShowPreference();
  }

 private:
  PreviewSize OwnSize() const {
    const WidgetID id = Query<IControlView>(this)->GetWidgetID();
    return id == kSmallSampleWidgetID   ? PreviewSize::kSmall
           : id == kLargeSampleWidgetID ? PreviewSize::kLarge
                                        : PreviewSize::kMedium;
  }

  void ShowPreference() {
    // Without a notification, or setting the state would come back to Update as a click and choose
    // the size again.
    Query<ITriStateControlData>(this)->Select(GetFontMenuPrefs().previewSize == OwnSize(), Notify::kNo);
  }

  void Choose() {
    // Indexed by the number of the size, so the order must be that of PreviewSize.
    static constexpr const char* kEvents[] = {"FontSizeChanged_small", "FontSizeChanged_medium",
                                              "FontSizeChanged_large"};
    const PreviewSize size = OwnSize();
    {
      const FontPopupChange change(QueryDropDown(this));
      ChangeFontMenuPrefs([&](FontMenuValues& values) { values.previewSize = size; });
    }
    // The step follows the row height of the new size, so that scrolling still moves by whole
    // rows.
    RelatedWidget<ITreeViewMgr>(this, kSearchResultTreeWidgetID)->SetScrollStep(RowViewsOf(size).height);
    IVellocUtils::Get()->LogAnalytics(IsExploring() ? "ExploreTab" : "FindTab", kEvents[ToNumber(size)]);
  }
};
IMPLEMENTATION(SampleFontSizePushButtonObserver);

class FontFilterButtonTip final : public CKvUnknown<ITip> {
 public:
  using CKvUnknown::CKvUnknown;

  KvString GetTipText() const override {
    // The state goes before the kind of filter: a button that is on offers to clear, whichever
    // filter it has.
    if (Query<ITriStateControlData>(this)->IsSelected()) return "Clear Filter"_key;
    switch (Query<IFontFilterData>(this)->GetFilterID()) {
      case FilterID::kFavorites: return "Filter by Favorite Fonts"_key;
      case FilterID::kCloudFonts: return "Filter by Nimbra Fonts"_key;
      case FilterID::kOpenType: return "Filter by Open Type Fonts"_key;
      case FilterID::kSimilar: return "Filter by Similar Fonts"_key;
      case FilterID::kRecentlyAdded: return "SortRecents FilterStr"_key;
      default: return {};
    }
  }
};
IMPLEMENTATION(FontFilterButtonTip);

class SearchableFontMenuObserver final : public CObserver {
 public:
  using CObserver::CObserver;

  void AutoAttach() override {
    Observe(this, IStringListControlData::kIID);
    Observe(GetExecutionContextSession(), kPopupControlProtocol);
    Observe(GetExecutionContextSession(), kSearchPolicyProtocol);
  }

  void Update(const Notification& notification) override {
    if (notification.change == kListSelectionChangedMsg) ShowSelectedName();
    if (notification.change == kClosePopupsMsg) DropDown()->GetResultView()->DismissPopup();
    if (const auto* policy = notification.Data<const SearchPolicy>()) ApplySearchPolicy(*policy);
  }

 private:
  Ref<QYSearchableDropDownListView> DropDown() const { return Query<QYSearchableDropDownListView>(this); }

  void ShowSelectedName() {
    const int index = Query<IDropDownListController>(this)->GetSelected();
    // With no selection the box keeps the text it has.
    if (index != IDropDownListController::kNoSelection)
      Query<ITextControlData>(this)->SetString(Query<IStringListControlData>(this)->GetString(index));
  }

  /// The drop-down keeps the mode, and the preferences keep it for the next start.
  void ApplySearchPolicy(SearchPolicy policy) {
    if (const Ref view = DropDown()) view->SetSearchPolicy(policy);
    StoreSearchPolicy(policy);
  }

  static void StoreSearchPolicy(SearchPolicy policy) {
    // The preference holds two states: the first-word policy is stored as false and every other
    // policy as true.
    const bool entireName = policy != SearchPolicy::kFirstWord;
    if (GetFontMenuPrefs().searchEntireName != entireName)
      ChangeFontMenuPrefs([&](FontMenuValues& values) { values.searchEntireName = entireName; });
  }
};
IMPLEMENTATION(SearchableFontMenuObserver);

/// Those of the edit box inside the menu.
class FontMenuEBAttributes final : public CKvUnknown<IEditBoxAttributes> {
 public:
  using CKvUnknown::CKvUnknown;

  void SetSelection(int start, int end) override {
    if (const Ref inner = Inner()) inner->SetSelection(start, end);
  }

  std::pair<int, int> GetSelection() const override {
    const Ref inner = Inner();
    // Without an edit box the answer is the same as for a caret at the very start.
    return inner ? inner->GetSelection() : std::pair(0, 0);
  }

 private:
  Ref<IEditBoxAttributes> Inner() const {
    const Ref view = Query<QYSearchableDropDownListView>(this);
    return view ? Query<IEditBoxAttributes>(view->GetEditBox()) : nullptr;
  }
};
IMPLEMENTATION(FontMenuEBAttributes);

// The ways to the cloud service's site.

/// Stays at its parent's right edge, with the longest label that fits.
class AddFontButtonView final : public QYButtonView {
 public:
  using QYButtonView::QYButtonView;

  void WindowShown() override {
    // Fitted anew at each showing, since the parent's width and the preview preference, which
    // picks the candidates, may have changed.
    AdaptToParentsSize();
    QYButtonView::WindowShown();
  }

 private:
  static KvReal WidthWith(const KvString& label) {
    constexpr KvReal kPadding = 20;
    constexpr KvReal kSpacing = 5;
    return qynui::MeasureText(label) + kPadding + theme::kIconSize + kSpacing;
  }

  /// The label that leaves the least room over; a later one wins only by more than the tolerance. None may fit.
  void AdaptToParentsSize() {
    const KvReal room = GetParent()->GetBounds().Width();
    KvString label;
    std::optional<KvReal> leastSlack;
    for (const KvString& candidate : GetFontMenuPrefs().preview ? std::vector{"FontSearch"_key, "FontSearch2"_key}
                                                                : std::vector{"FontSearch3"_key}) {
      const KvReal slack = room - WidthWith(candidate);
      // With a room of 200 and widths of 180 and 150, the slacks are 20 and 50, and the first
      // label stays. With widths of 210 and 150, the first is too wide and the second is taken. A
      // label may overrun the room by no more than the tolerance.
      if (slack < -kTolerance || (leastSlack && slack >= *leastSlack - kTolerance)) continue;
      label = candidate;
      leastSlack = slack;
    }
    GetNode().SetText(label);
    GetNode().SetLook(qynui::UI_Button::Look::kFlat);
    // For a room of 200 and a width of 150 the button spans 50 to 200. When no label fits, the
    // text is empty and the width is what the icon, padding and spacing need.
    SetFrame({room - WidthWith(label), GetFrame().top, room, GetFrame().bottom});
  }
};
PERSISTENT_IMPLEMENTATION(AddFontButtonView);

class BrowseNimbraFontObserver final : public CObserver {
 public:
  using CObserver::CObserver;

  void AutoAttach() override { Observe(this, IBooleanControlData::kIID); }

  void Update(const Notification& notification) override {
    // The button's return to its off state is ignored, so one click opens the site once.
    if (notification.change != kTrueStateMsg) return;
    UtilsBoss::QueryUtils<IBrowserUtils>()->BrowseCloudFonts();
    QuerySession<IAnalytics>()->Log({"NimbraDesktop", "NimbraDesktopData", "BrowseNimbraFontHitFromOthers"});
    ClosePopupUnlessKeptOpen();
  }

 private:
  /// The user has gone on to the service's pages, and leaves the popup without a choice.
  void ClosePopupUnlessKeptOpen() const {
    const Ref window = QueryParentFor<IWindow>(this);
    if (!window || !window->IsOpen()) return;
    const Ref menu = QueryDropDown(this);
    // A null menu gives a null flyout, so the menu is there whenever this test passes.
    if (const auto* flyout = FindFlyout(menu); flyout && !flyout->IsKeptOpen()) menu->ClosePopup(/*cancel=*/true);
  }
};
IMPLEMENTATION(BrowseNimbraFontObserver);

class NimbraKnowMoreHyperlinkTextView final : public QYStaticTextView {
 public:
  using QYStaticTextView::QYStaticTextView;

  void DoPostCreate() override {
    constexpr KvColor kHyperlink = KvColor::Hex(0x3AB0EA);
    QYStaticTextView::DoPostCreate();
    // The style is read back and only its colour replaced, which keeps the rest. The base class
    // has to finish first, so that its own setup cannot undo the colour.
    qynui::TextStyle style = GetNode().GetStyle();
    style.color = kHyperlink;
    GetNode().SetStyle(style);
  }
};
PERSISTENT_IMPLEMENTATION(NimbraKnowMoreHyperlinkTextView);

class ClickToGoToNimbraEH final : public QYControlEventHandler {
 public:
  using QYControlEventHandler::QYControlEventHandler;

  bool LButtonDn(const qynui::MouseEvent&) override {
    UtilsBoss::QueryUtils<IBrowserUtils>()->BrowseCloudFonts();
    // The press is reported as taken, so it goes no further. Unlike the browse button, this leaves
    // the popup open.
    return true;
  }
};
IMPLEMENTATION(ClickToGoToNimbraEH);

}  // namespace
