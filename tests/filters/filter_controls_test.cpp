// The filter controls under the pointer, in a window that a font menu owns.

#include "filters/filter_controls.h"

#include <gmock/gmock.h>

#include "app/application.h"
#include "filters/filters.h"
#include "folvane/object/data.h"
#include "folvane/widgets/control_data.h"
#include "folvane/widgets/control_view.h"
#include "folvane/widgets/resource.h"
#include "folvane/widgets/window.h"
#include "fontmenu/font_menu_utils.h"
#include "support/test_support.h"

namespace {

using enum FilterID;
using testing::ElementsAre;

// A font menu and a separate window of filter controls that names the menu as its owner. Each test
// must call Open, because the destructor closes the window.
class FilterControls : public testing::Test {
 protected:
  // Runs while the application and the menu still exist; the members are destroyed afterwards, in
  // reverse order of declaration.
  ~FilterControls() override { Query<IWindow>(window_)->CloseWindow(); }

  // The filters are set before the controls are made, so the controls must take their first state
  // from the active list.
  void Open(RsrcID controls, const FilterIDs& active) {
    for (const FilterID id : active) Filters().AddFilter(id);
    const KvRect frame = KvRect::At(300, 200, 300, 40);
    window_ = CreateWidgetNoInit({.boss = kWindowBoss, .frame = frame, .view = controls});
    // The owner is linked before DoPostCreate, so that whatever runs there can already reach the
    // menu.
    SetData<IOwnerLink>(window_, menu_);
    window_->DoPostCreate();
    Query<IWindow>(window_)->OpenWindow(frame);
  }

  IFontFilterManager& Filters() const { return *Query<IFontFilterManager>(menu_); }
  static FilterIDs Active() { return QuerySessionPreferences<IActiveFontFilterListData>()->GetFilterIDs(); }

  // The row identifier of the first root child serves as the index into the menu's strings. It
  // needs a list that is not empty.
  KvString FirstShown() const {
    const FontRowID row = Query<IFontMenuTreeData>(menu_, kShownFontTreeIID)->GetNthRootChild(0);
    return Query<IStringListControlData>(menu_)->GetString(static_cast<int>(row));
  }

  test::TempFolder folder_;
  Application app_{{.dataFolder = folder_.Path(), .offline = true, .pictureFolder = folder_.Path()}};
  Ref<IKvUnknown> menu_ = CreateBoss(kFontMenuBoss);
  Ref<IControlView> window_;
};

TEST_F(FilterControls, TheFlyoutChoosesOneClassAndOneOptionOfEachProperty) {
  // Two weights are active here, yet the flyout shows one of them on. Choosing the third removes
  // both, and the click on StdOrCapsOnly1 takes kCapitalsOnly out.
  Open(kFontFilterControlsRsrcID, {kFavorites, kScript, kRegularWeight, kLightWeight, kCapitalsOnly});
  app_.Play(R"(
    click filters
    expect size-of filter-flyout "236 x 364"
    expect Script on
    expect-all weight "on | off | off"
    click "Sans Serif"
    expect Script off
    click weight2
    expect-all weight "off | off | on"
    click StdOrCapsOnly1
    key Escape
    expect state filter-flyout absent
    expect filters on
  )");
  EXPECT_THAT(Active(), ElementsAre(kFavorites, kSansSerif, kHeavyWeight));
}

TEST_F(FilterControls, ClearAllLeavesWhatIsNotInTheFlyout) {
  Open(kFontFilterControlsRsrcID, {kFavorites, kSerif, kAllClasses, kRegularWeight, kRecentlyAdded, kExploreTab});
  app_.Play(R"(
    click filters
    click filter-flyout-clear
    expect Serif off
    expect weight1 off
    click filters
    expect state filter-flyout absent
    expect filters off
  )");
  // The filters button is off although three filters remain: it stands for the flyout's own
  // filters.
  EXPECT_THAT(Active(), ElementsAre(kFavorites, kRecentlyAdded, kExploreTab));
}

TEST_F(FilterControls, ButtonsSwitchTheirFilterAndFollowTheList) {
  Open(kFontFilterControlsRsrcID, {kCloudFonts});
  app_.Play(R"(
    expect filter-cloud on
    click filter-cloud
    click filter-favorites
    expect analytics font_menu/Favorite/noResultsFound
  )");
  EXPECT_THAT(Active(), ElementsAre(kFavorites));
  // Changes the list behind the controls' back; the exclusive filter replaces kFavorites, and both
  // buttons must follow.
  Filters().AddFilter(kRecentlyAdded, /*exclusive=*/true);
  app_.Play("expect filter-favorites off\nexpect filter-recent on");
  EXPECT_THAT(Active(), ElementsAre(kRecentlyAdded));
}

TEST_F(FilterControls, TheListOfClassesReplacesEveryClassUnlessSimilarFontsAreShown) {
  Open(kAlternateFontFilterControlsRsrcID, {kSlabSerif, kSerif, kOpenType});
  app_.Play("expect filter-class Serif\nchoose filter-class Monospaced");
  EXPECT_THAT(Active(), ElementsAre(kOpenType, kMonospaced));
  // Script is chosen while similar fonts are shown, and Monospaced is back once they are switched
  // off, so that choice leaves no trace.
  app_.Play("click filter-similar\nchoose filter-class Script\nclick filter-similar");
  EXPECT_THAT(Active(), ElementsAre(kOpenType, kMonospaced));
  app_.Play("click filter-opentype\nchoose filter-class \"All Classes\"");
  EXPECT_THAT(Active(), ElementsAre());
  // The active list is empty either way; this flag is what makes the menu show the complete list
  // instead of none, and FirstShown relies on it.
  EXPECT_FALSE(Filters().IsAllClassesInactive());
  EXPECT_EQ(FirstShown(), "Blankenburg_UNZ1A");
}

}  // namespace
