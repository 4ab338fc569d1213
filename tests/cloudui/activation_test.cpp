/*
 * Takes cloud fonts through finding, activating, syncing and unsyncing by calls on the bridge,
 * against a service whose answers the tests hold, release or make fail. Answers arrive later, so
 * most results are awaited with Eventually, while counts of the requests show what was really
 * sent. A request kind has to be held before the step that sends it, or the state in between may
 * pass unseen. The last tests look at the same client states from outside, as messages in the
 * explore tab and as repainted areas.
 */
#include "folvane/cloud/activation.h"

#include <fmt/format.h>

#include "cloud_fixture.h"
#include "folvane/cloud/browser.h"
#include "folvane/fonts/font_mgr.h"
#include "folvane/text/selection.h"

namespace {

using FamilyStatus = IVellocUtils::FamilyStatus;
using FontStatus = IVellocUtils::FontStatus;

class CloudActivation : public CloudFixture {
 protected:
  // Counts every task of the session, not only font activations, so a comparison with a number
  // holds only while nothing else is running.
  static std::size_t Jobs() { return QuerySession<IAsyncWork>()->GetTasks().size(); }
  // The mode is kept on the active story, not on the session, so a document must be open.
  static void SetMode(FontActivationMode mode) { Query<IFontActivationMode>(QueryActiveStory())->Set(mode); }

  static std::string Tip(const std::string& name, bool isFamily) { return Bridge()->GetNodeTip(name, isFamily).Utf8(); }

  /// Activates from the event loop, since a warning waits for the script.
  void ActivateAndPlay(const Names& names, std::string_view script) {
    // The find comes first, so that the names are already known to the bridge when the activation
    // runs.
    Bridge()->BulkFindFonts(names);
    // The lambda runs later than this line and so holds its own copy of the names.
    RunLater([names] { EXPECT_TRUE(Bridge()->ActivateFonts(names, false)); });
    app->Play(script);
  }
};

TEST_F(CloudActivation, AFamilyGoesThroughItsStatesAndBack) {
  LoadCatalogue();
  // The same family goes by two names here: its status is asked for by the plain family name,
  // while count, tip and sync take the name with the style.
  const std::string family = "Comic Neue", display = "Comic Neue Regular";
  EXPECT_EQ(Bridge()->GetSyncFontCount(display, true), 6);
  EXPECT_EQ(Bridge()->GetSyncFontCount("Nothing", true), -1);
  EXPECT_EQ(Tip(display, true), "kNormalStatefontTip");

  // This style has not been downloaded, so its record is empty.
  Bridge()->SyncOrUnsync("Comic Neue:Bold", false);
  // One style of the six is synced now, which makes the family partly activated. The family's tip
  // is awaited separately, as it may follow the style's status with a delay.
  ASSERT_TRUE(Eventually([] { return Bridge()->GetFontStatus("Comic Neue:Bold") == FontStatus::kSynced; }));
  EXPECT_EQ(Tip("Comic Neue:Bold", false), "kDeactivateFontsTip");
  ASSERT_TRUE(Eventually([&] { return Tip(display, true) == "kPartialActivatedNodeTip"; }));

  // Without the hold the sync could finish before the state in progress is looked at.
  Service().Hold(RequestKind::kSync);
  Bridge()->SyncOrUnsync(display, true);
  ASSERT_TRUE(Eventually([&] { return Bridge()->GetFamilyStatus(family) == FamilyStatus::kInProgress; }));
  bool inTransition = false;
  EXPECT_EQ(Bridge()->GetNameSyncStatusEx(family, true, inTransition), 1);
  EXPECT_TRUE(inTransition);
  EXPECT_EQ(Tip(display, true), "kSyncInProgressTip");

  Service().Release(RequestKind::kSync);
  ASSERT_TRUE(Eventually([&] { return Bridge()->IsFamilyFullySynced(family) && Bridge()->IsSynced(family, true); }));
  // The font manager is a second party that learns of the fonts on its own, so a synced status in
  // the bridge does not yet mean that the family can be queried.
  ASSERT_TRUE(Eventually([&] { return QuerySession<IFontMgr>()->QueryFamily(KvString(family)) != nullptr; }));

  // The same call as before, but the family is fully synced now, so this time it removes the
  // fonts.
  Bridge()->SyncOrUnsync(display, true);
  ASSERT_TRUE(Eventually([&] { return Bridge()->GetFamilyStatus(family) == FamilyStatus::kNotSynced; }));
  ASSERT_TRUE(Eventually([&] { return !QuerySession<IFontMgr>()->QueryFamily(KvString(family)); }));
  app->Play(R"(expect-all analytics "VFB/ExploreTabFamilySync/5 | VFB/ExploreTabFamilyUnsync/0")");
}

TEST_F(CloudActivation, NamesGoOutInBatchesOnlyUntilTheCatalogueIsThere) {
  // 65 names make two full batches of 30 and a rest of 5, so the short last batch is covered too.
  // The last name, which is checked for being pending, travels in it.
  const Fonts fonts = Generate(65, 1);
  Names names;
  for (const auto& font : fonts) names.push_back(font.postScriptName);
  Service().SetFonts(fonts);
  // Keeps the client without a catalogue, the only time at which names are sent out to be found.
  Service().Hold(RequestKind::kCatalog);
  GoOnline();
  ASSERT_TRUE(Eventually([&] { return Count(RequestKind::kCatalog) == 1; }));
  EXPECT_EQ(Bridge()->GetLastErrorText()->Utf8(), "VLInitializationInProgressMsg");

  Bridge()->BulkFindFonts(names);
  std::vector<std::size_t> sizes;
  for (const auto& request : Service().Requests(RequestKind::kBulkFind)) sizes.push_back(request.subjects.size());
  EXPECT_THAT(sizes, ElementsAre(30, 30, 5));
  EXPECT_TRUE(Bridge()->IsActivationPending(names.back()));

  Service().Release(RequestKind::kCatalog);
  ASSERT_TRUE(Eventually([] { return Is(ClientStatus::kDone); }));
  // With the catalogue loaded, an unknown name is settled without asking the service: the count
  // stays at the 3 requests from before, and the name does not become pending.
  names.emplace_back("Nothing-Bold");
  Bridge()->BulkFindFonts(names);
  EXPECT_EQ(Count(RequestKind::kBulkFind), 3);
  EXPECT_FALSE(Bridge()->IsActivationPending("Nothing-Bold"));
}

TEST_F(CloudActivation, AFindWithoutANetworkEndsAndALaterOneSucceeds) {
  EXPECT_EQ(Bridge()->GetLastErrorText()->Utf8(), "VLUserOffLineErr");
  // Offline the find is over when the call returns, and the name must not be left pending, or it
  // would wait for an answer that never comes.
  Bridge()->BulkFindFonts({"ComicNeue-Bold"});
  EXPECT_FALSE(Bridge()->IsActivationPending("ComicNeue-Bold"));
  // The find restarts the client, and the offline service refuses its request. Wait for that answer: the host
  // reconnects when the network comes back, which does nothing while the client is starting.
  ASSERT_TRUE(Eventually([&] { return Count(RequestKind::kCdnDetails) == 5 && Is(ClientStatus::kError); }));

  LoadCatalogue();
  Bridge()->BulkFindFonts({"ComicNeue-Bold"});
  EXPECT_TRUE(Bridge()->IsActivationPending("ComicNeue-Bold"));
  // A find that succeeds clears both errors of the earlier one. They say "none" differently: the
  // manager's text is empty, the last error is null.
  EXPECT_EQ(Bridge()->GetManagerErrorText(), "");
  EXPECT_FALSE(Bridge()->GetLastErrorText());
}

TEST_F(CloudActivation, AFailedFindLeavesItsErrorText) {
  // The find must go out as a request to be able to fail, and it does so only while the catalogue
  // is not there.
  Service().Hold(RequestKind::kCatalog);
  GoOnline();
  ASSERT_TRUE(Eventually([&] { return Count(RequestKind::kCatalog) == 1; }));
  Service().FailNext(RequestKind::kBulkFind, nimbra::ErrorKind::kOffline, 5);
  Bridge()->BulkFindFonts({"ComicNeue-Bold"});
  EXPECT_EQ(Bridge()->GetManagerErrorText().Utf8(), "VLUserOffLineErr");
}

TEST_F(CloudActivation, OneByteOverTheLimitWarnsUnlessTheModeIsSilent) {
  Fonts fonts = Generate(4, 1);
  // The limit is 100 * 1024 * 1024 = 104857600 bytes. The first font has exactly that size and
  // must not warn; the other three are one byte larger.
  for (auto& font : fonts) font.fileSize = 104'857'601;
  fonts[0].fileSize = 104'857'600;
  Service().SetFonts(fonts);
  Service().Hold(RequestKind::kCatalog);
  GoOnline();
  ASSERT_TRUE(Eventually([&] { return Count(RequestKind::kCatalog) == 1; }));

  // The wait lets the activation run from the event loop first. Checked at once, the alert would
  // be absent in any case.
  const char* kNoWarning = "wait 1\nexpect state alert absent";
  ActivateAndPlay({"Family1-Regular"}, kNoWarning);
  SetMode(FontActivationMode::kSilent);
  ActivateAndPlay({"Family2-Regular"}, kNoWarning);
  SetMode(FontActivationMode::kWithWarnings);
  // Ticking the checkbox in this alert is what keeps the next font quiet, although it is just as
  // large and the mode still warns.
  ActivateAndPlay({"Family3-Regular"}, "expect state alert enabled\nclick alert-checkbox\nclick alert-ok\nwait 1");
  ActivateAndPlay({"Family4-Regular"}, kNoWarning);
  // With or without a warning, each of the four fonts is synced in the end.
  EXPECT_TRUE(Eventually([&] { return Count(RequestKind::kSync) == 4; }));
}

TEST_F(CloudActivation, AJobOutlastsAFailedSyncAndEndsWithTheFont) {
  Offer(Generate(2, 1));
  const Names names{"Family1-Regular", "Family2-Regular"};
  Bridge()->BulkFindFonts(names);
  SetMode(FontActivationMode::kOff);
  // With the mode off the call refuses and starts no job, so the jobs counted below come from the
  // rounds alone.
  EXPECT_FALSE(Bridge()->ActivateFonts(names, false));
  SetMode(FontActivationMode::kSilent);

  for (int round = 1; round <= 2; ++round) {
    // One failure for each of the two names, so neither sync succeeds in this round.
    Service().FailNext(RequestKind::kSync, nimbra::ErrorKind::kOffline, 2);
    EXPECT_TRUE(Bridge()->ActivateFonts(names, false));
    // Waits for the statuses as well as for the requests, since a request that was sent has not
    // yet failed. The number of requests grows by two a round, to 2 and then 4.
    ASSERT_TRUE(Eventually([&] {
      return Count(RequestKind::kSync) == 2U * round && Bridge()->GetFontStatus(names[0]) == FontStatus::kNotSynced &&
             Bridge()->GetFontStatus(names[1]) == FontStatus::kNotSynced;
    }));
    // Still two in the second round: activating a font that already has a job does not add
    // another.
    EXPECT_EQ(Jobs(), 2);
  }

  // No failure is set up this time, so both syncs succeed, and only that ends the jobs.
  EXPECT_TRUE(Bridge()->ActivateFonts(names, /*resync=*/true));
  ASSERT_TRUE(Eventually([] { return Jobs() == 0; }));
  EXPECT_FALSE(Bridge()->IsActivationPending(names[0]));
  // The status is found by the display name too, not just by the PostScript name used above.
  EXPECT_EQ(Bridge()->GetFontStatus("Family 1 Regular"), FontStatus::kSynced);
}

TEST_F(CloudActivation, QuitsWithAJobRunning) {
  Offer(Generate(1, 1));
  // Makes sure that the job cannot finish by itself before the application goes.
  app->GetCloud().GetSyncService()->NeverDeliver();
  ActivateAndPlay({"Family1-Regular"}, R"(expect tasks "Activating Font: Family 1 Regular")");
  // Destroys the application here, within the test, while the job still waits. The test passes if
  // this returns.
  app.reset();
}

TEST_F(CloudActivation, TheOpenExploreTabShowsTheMessageOfTheStatusTheClientComesTo) {
  // A find restarts the client, and the offline service refuses its request only once it is let go.
  Service().Hold(RequestKind::kCdnDetails);
  Bridge()->BulkFindFonts({"ComicNeue-Bold"});
  ASSERT_TRUE(Eventually([&] { return Count(RequestKind::kCdnDetails) == 5 && Is(ClientStatus::kInitializing); }));
  app->Play(
      "click font-family-arrow\nclick explore-tab\n"
      "expect font-message \"Loading the cloud fonts\u2026\"");

  // The tab stays open and nothing is clicked, so the new message can only come from the change of
  // status.
  Service().Release(RequestKind::kCdnDetails);
  ASSERT_TRUE(Eventually([] { return Is(ClientStatus::kError); }));
  app->Play(R"(expect font-message "You are offline. Connect to the internet to browse and activate cloud fonts.")");
}

// The client changes its status several times at every offline start, and each would have the whole window painted
// again, which the fonts' rows need only when the fonts change.
TEST_F(CloudActivation, AStatusOfTheClientRepaintsOnlyWhatShowsIt) {
  qynui::Desktop& desktop = app->GetDesktop();
  // Paints what is still outstanding from the start. Paint returns the area it painted, so later
  // calls report only what the broadcast before them made necessary.
  desktop.Paint();
  Broadcast(GetExecutionContextSession(), kCloudClientStatusChangedMsg, IVellocFontSeedMgr::kIID);
  EXPECT_TRUE(desktop.Paint().IsEmpty());
  for (const ClassID change : {kCloudFontSetChangedMsg, kCloudFontsChangedMsg}) {
    Broadcast(GetExecutionContextSession(), change, IVellocFontSeedMgr::kIID);
    EXPECT_EQ(desktop.Paint(), desktop.UI_GetBounds());
  }
}

TEST_F(CloudActivation, AnEmptyExploreTabTellsTheAccountsStandingOnlineAndOnlyTheNetworkOffline) {
  Offer(Generate(1, 1));
  app->Play("click font-family-arrow\nclick explore-tab");
  using enum CloudAccount::State;
  const std::string kNothing = "No fonts found.",
                    kWrong = "Something went wrong with the cloud fonts. Try again later.";
  // The cases also fix which answer wins: a signed-out account gets the request to sign in even if
  // its state is kEnterprise. The default account is signed in and has no trouble, so online it
  // gets the plain message.
  const struct {
    bool online;
    CloudAccount account;
    std::string message;
  } cases[] = {
      {true, {.signedIn = false}, "Sign in to see the cloud fonts."},
      {true, {.signedIn = false, .state = kEnterprise}, "Sign in to see the cloud fonts."},
      {true, {.state = kExpired}, kWrong},
      {true, {.state = kSuspended}, kWrong},
      {true, {.state = kUnverified}, kWrong},
      {true, {.state = kUnreachable}, "You are offline. Connect to the internet to browse and activate cloud fonts."},
      {true, {.state = kEnterprise}, "Your organization's account has no cloud fonts."},
      {true, {}, kNothing},
      // Offline with the catalogue loaded, the account is not asked.
      {false, {.signedIn = false}, kNothing},
      {false, {.state = kExpired}, kNothing},
      {false, {.state = kEnterprise}, kNothing},
  };
  for (const auto& [online, account, message] : cases) {
    SCOPED_TRACE(message);
    app->GetCloud().SetOnline(online);
    // Replaces the account for this case. The script below turns the filter off again at its end,
    // so that the first click of the next case turns it on and not off.
    SetData<ICloudAccountData>(GetExecutionContextSession(), account);
    // A favourites filter leaves the tab empty; turning it on lays the message out again.
    app->Play(fmt::format("click filter-favorites\nexpect font-message \"{}\"\nclick filter-favorites", message));
  }
}

}  // namespace
