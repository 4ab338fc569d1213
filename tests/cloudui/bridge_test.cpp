/*
 * Drives the cloud font bridge through a whole application and checks what reaches the font menu,
 * the preview fonts and the change broadcasts. The fixture leaves the client offline and resting
 * in its error state; Offer sets the service's fonts and then goes online, while LoadCatalogue
 * goes online with the fonts the service already has. Work happens when the event loop runs: Skip
 * moves the clocks first, Eventually polls without moving them. Tests that restart the application
 * keep the data folder, so the second start finds what the first stored.
 */
#include "cloud_fixture.h"
#include "filters/filters.h"
#include "folvane/fontmenu/find_list.h"
#include "folvane/fontmenu/font_menu_prefs.h"
#include "folvane/object/boss_table.h"
#include "folvane/object/command.h"
#include "folvane/object/listener.h"
#include "fontmenu/browsing_prefs.h"
#include "fontmenu/font_menu_utils.h"

namespace {

using CloudBridge = CloudFixture;

TEST_F(CloudBridge, CloudRowsFollowTheInstalledOnesAndEachNewCatalogue) {
  const Ref source = CreateObject<IFontSource>(kFontMenuBoss);
  // Taken before the catalogue loads, this count is also the identifier of the first cloud row,
  // because the cloud rows are appended behind the installed ones.
  const FontRowID first = source->GetRowCount();
  Fonts fonts = Generate(2, 2);
  // Family 1 is left with one style and so takes a single row, while Family 2 takes a family row
  // and two style rows: four rows, first to first + 3.
  fonts.erase(fonts.begin() + 1);
  Offer(fonts);
  Skip(3s);

  Names rows, entries;
  for (FontRowID row = first; source->IsValidRow(row); ++row)
    rows.push_back(source->GetRowText(row).Utf8() + "=" + source->GetRowFontName(row).Utf8());
  for (const auto& entry : Query<IKillerFindListData>(source)->GetMasterList()) {
    // Identifiers are made relative to the first cloud row. Row 1, the family row of Family 2, has
    // no entry of its own, so the numbers go 0, 2, 3.
    if (entry.GetID() >= first) entries.push_back(std::to_string(entry.GetID() - first) + entry.GetText().Utf8());
  }
  EXPECT_THAT(rows, ElementsAre("Family 1=Family 1 Regular", "Family 2=Family 2 Regular",
                                "Family 2:Regular=Family 2 Regular", "Family 2:Bold=Family 2 Bold"));
  EXPECT_THAT(entries, ElementsAre("0Family 1 Regular ", "2Family 2 Regular", "3Family 2 Bold"));
  EXPECT_EQ(Bridge()->GetFirstCloudNodeId(), first);
  EXPECT_EQ(Bridge()->GetLastCloudNodeId(), first + 3);

  // The records must hold the new catalogue's fonts, or their states would stand still.
  Service().SetFonts(Generate(3, 1));
  Skip(2s);
  Bridge()->Initialize({.accessToken = "another"}, /*refreshOnly=*/true);
  ASSERT_TRUE(Eventually([&] {
    // Eventually runs due work but leaves the clocks alone, so work that waits for a later time
    // needs this step in each pass.
    Skip(100ms);
    return Is(ClientStatus::kDone) && source->FindRow("Family 3");
  }));
  // Three families of one style give one row each, which also shows that the four old rows were
  // replaced and not added to.
  EXPECT_EQ(source->GetRowCount(), first + 3);
  Bridge()->SyncOrUnsync("Family 1 Regular", true);
  EXPECT_TRUE(
      Eventually([] { return Bridge()->GetFontStatus("Family 1:Regular") == IVellocUtils::FontStatus::kSynced; }));
}

TEST_F(CloudBridge, TheExploreTabsFiltersNarrowTheCloudRows) {
  Offer(Generate(9, 1));
  const Ref source = CreateObject<IFontSource>(kFontMenuBoss);
  const Ref filters = Query<IFontFilterManager>(source);
  const Ref tree = Query<IFontMenuTreeData>(source, kShownFontTreeIID);
  source->Refresh();
  // Reads the root rows after an explicit rebuild, so a family counts once whatever styles lie
  // below it.
  const auto shown = [&] {
    filters->ApplyFilters();
    Names names;
    for (int i = 0; i < tree->GetRootChildCount(); ++i)
      names.push_back(source->GetRowText(tree->GetNthRootChild(i)).Utf8());
    return names;
  };
  // The filter is taken out again before returning, so each check starts from the Explore tab
  // alone.
  const auto shownWith = [&](FilterID filter) {
    filters->AddFilter(filter);
    const Names names = shown();
    filters->RemoveFilter(filter);
    return names;
  };
  filters->RemoveFilter(FilterID::kFindTab);
  filters->AddFilter(FilterID::kExploreTab);
  EXPECT_EQ(shown().size(), 9);
  EXPECT_THAT(shownWith(FilterID::kSansSerif), ElementsAre("Family 1", "Family 9"));

  Bridge()->ToggleFamilyFavorite("Family 4 Regular");
  EXPECT_THAT(shownWith(FilterID::kCloudFavorites), ElementsAre("Family 4"));

  Bridge()->SyncOrUnsync("Family 5 Regular", true);
  ASSERT_TRUE(Eventually([] { return Bridge()->IsSynced("Family 5", true); }));
  EXPECT_THAT(shownWith(FilterID::kCloudFonts), ElementsAre("Family 5"));

  Names similar = Bridge()->GetSimilarFontNames("Family 1");
  ASSERT_THAT(similar, testing::Not(IsEmpty()));
  // The bridge names similar fonts, the menu shows families, so the names are translated before
  // the two are compared, order included.
  for (std::string& name : similar) name = Bridge()->GetFamilyNameOfFont(name).Utf8();
  QuerySession<ISimilarToFontData>()->SetFontName("Family 1 Regular");
  EXPECT_EQ(shownWith(FilterID::kCloudSimilar), similar);

  filters->SetSearchString("ily 7");
  EXPECT_THAT(shown(), ElementsAre("Family 7"));
}

TEST_F(CloudBridge, AnswersQuestionsAboutNames) {
  Offer(Generate(2, 2));
  // An opening bracket without its closing one is still accepted here; MatchFontStyleName below
  // insists on both.
  for (const char* name : {"Family 1", "Family 1:Bold", "[Family 1 Bold]", "[Family 2"})
    EXPECT_TRUE(Bridge()->IsCloudFontName(name) && Bridge()->MatchFontName(name)) << name;
  for (const char* name : {"", "Family 3", "DejaVu Sans"})
    EXPECT_FALSE(Bridge()->IsCloudFontName(name) || Bridge()->MatchFontName(name)) << name;
  // A record is looked up with the colon read as a blank, and the brackets of a missing font are the caller's.
  for (const char* name : {"Family 1", "Family 1:Bold", "Family 1 Bold", "Family 2 Regular"})
    EXPECT_FALSE(Bridge()->HasNoCloudRecord(name)) << name;
  for (const char* name : {"", "Family 3", "DejaVu Sans", "[Family 1 Bold]", "Family 1:Black"})
    EXPECT_TRUE(Bridge()->HasNoCloudRecord(name)) << name;
  EXPECT_TRUE(Bridge()->MatchFontStyleName("[Family 1 Bold]"));
  EXPECT_FALSE(Bridge()->MatchFontStyleName("[Family 1 Bold"));
  EXPECT_EQ(Bridge()->GetFamilyNameOfFont("Family 2:Bold"), "Family 2");
  EXPECT_EQ(Bridge()->GetFamilySlug("Family 2 Bold"), "family-2");
  EXPECT_THAT(Bridge()->GetFamiliesForClassification(9), ElementsAre("Family 1 Regular", "Family 2 Regular"));
  EXPECT_THAT(Bridge()->GetFamiliesForClassification(5), ElementsAre("Family 1 Regular"));

  // The attributes now name Family 1 and Bold, and MatchFontName answers false for that very font.
  // Family 2 is untouched by this, so its refusal below comes from the suspension.
  app->Play("attribute font-family \"Family 1\"\nattribute font-style Bold");
  EXPECT_FALSE(Bridge()->MatchFontName("Family 1 Bold"));
  Bridge()->SetNameMatchingSuspended(true);
  EXPECT_FALSE(Bridge()->MatchFontName("Family 2"));
}

TEST_F(CloudBridge, PreviewsComeAfterTheDelayAndFromTheCacheAtTheNextStart) {
  LoadCatalogue();
  const auto arrives = [](const char* name) { return Eventually([&] { return !!Bridge()->GetFontForName(name); }); };
  for (const char* family : {"Cantarell", "Comic Neue", "Fira Code", "Lobster Two"}) ASSERT_TRUE(arrives(family));
  EXPECT_EQ(Bridge()->GetFontForName("Comic Neue")->GetInfo().status, IKvFont::Status::kPreview);

  // The second schedule and request come before the first delay has run out and take its place:
  // after 61 seconds Bold arrives and Italic does not.
  Bridge()->ScheduleRefresh(60'000);
  Bridge()->RequestFontByName("Comic Neue:Italic");
  Bridge()->ScheduleRefresh(60'000);
  Bridge()->RequestFontByName("Comic Neue:Bold");
  EXPECT_FALSE(Bridge()->GetFontForName("Comic Neue Bold"));
  Skip(61s);
  ASSERT_TRUE(arrives("Comic Neue Bold"));
  EXPECT_FALSE(Bridge()->GetFontForName("Comic Neue Italic"));

  // The old application must be gone before the next one opens the same data folder.
  app.reset();
  app.emplace(ApplicationOptions{.dataFolder = folder.Path()});
  LoadCatalogue();
  EXPECT_TRUE(Bridge()->GetFontForName("Comic Neue"));
  Bridge()->RequestFontByName("Comic Neue:Bold");
  EXPECT_TRUE(Bridge()->GetFontForName("Comic Neue Bold"));
  // Both faces were there without a single font request, so they came from the stored previews.
  EXPECT_EQ(Count(RequestKind::kFont), 0);
}

TEST_F(CloudBridge, ThePreferenceKeepsTheClientFromStarting) {
  Bridge()->Terminate("client");
  CmdUtils::Process<IVisualFontBrowsingPrefs>(kSetVisualFontBrowsingPrefsCmdBoss,
                                              [](auto& prefs) { prefs.SetCloudFontsEnabled(false); });
  app.reset();
  // Unlike the fixture's first start, this one is not offline, so a missing connection cannot be
  // what keeps the client from starting.
  app.emplace(ApplicationOptions{.dataFolder = folder.Path()});
  Skip(3s);
  EXPECT_TRUE(Is(ClientStatus::kNotStarted));
  EXPECT_EQ(Bridge()->GetFirstCloudNodeId(), CloudRowRange::kNone);
}

TEST_F(CloudBridge, ChangesAreBroadcastEverySecond) {
  const Ref seeds = QuerySession<IVellocFontSeedMgr>();
  int sets = 0, fonts = 0;
  const Listener onSet(seeds, IVellocFontSeedMgr::kIID, kCloudFontSetChangedMsg, [&] { ++sets; });
  const Listener onFonts(seeds, IVellocFontSeedMgr::kIID, kCloudFontsChangedMsg, [&] { ++fonts; });
  Offer(Generate(1, 1));
  Skip(3s);
  EXPECT_TRUE(seeds->IsFontSetUpToDate());
  EXPECT_FALSE(seeds->IsDirty());

  // Reads the count and sets it to zero in one step, so that what follows counts from here.
  ASSERT_GE(std::exchange(sets, 0), 1);
  fonts = 0;
  Bridge()->ToggleFamilyFavorite("Family 1:Regular");
  EXPECT_TRUE(Bridge()->IsFamilyFavorite("Family 1 Regular"));
  ASSERT_TRUE(Eventually([&] { return fonts > 0; }));
  // A favourite changes a family but not which fonts there are, so no set broadcast may accompany
  // it.
  EXPECT_EQ(sets, 0);

  seeds->SetDirty();
  EXPECT_FALSE(seeds->IsUpToDate());
  Skip(1s);
  EXPECT_EQ(sets, 1);

  const Ref handler = QuerySession<IVellocNotificationHandler>();
  // The first call takes in any set change still open, which leaves the second nothing to report.
  // CheckAll can then name just the lesser change, in families or fonts.
  handler->CheckFontSet();
  EXPECT_FALSE(handler->CheckFontSet());
  EXPECT_EQ(handler->CheckAll(), IVellocNotificationHandler::Change::kFamiliesOrFonts);
}

}  // namespace
