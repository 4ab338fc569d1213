#include "catalogue/favorites.h"
#include "fixtures.h"
#include "mirrant/sync_service.h"

namespace vl {
namespace {

using FontStatus = VLFontSyncStatus;
using FamilyStatus = VLFamilySyncStatus;
using enum VLErrorCode;
using testing::_;
using testing::FieldsAre;

class VellocSync : public LibraryTest {
 protected:
  void StartWithFamily() {
    StartAndSettle();
    TakeFamily();
  }

  static std::size_t Occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
  }

  /// From the model that is served now.
  void TakeFamily() {
    family = Family("Family 1");
    regular = family.GetNthFont(0);
    bold = family.GetNthFont(1);
  }

  /// The statuses of both fonts and of the family, as digits.
  std::string State() const {
    return std::to_string(static_cast<int>(regular.GetSyncStatus())) +
           std::to_string(static_cast<int>(bold.GetSyncStatus())) + "/" +
           std::to_string(static_cast<int>(family.GetSyncStatus()));
  }

  void AwaitState(const char* state) const {
    EXPECT_TRUE(Eventually([&] { return State() == state; })) << State() << " is not " << state;
  }

  void Pass(std::chrono::seconds time) const {
    AwaitLoop();
    os::AdvanceClocks(time);
    AwaitLoop();
  }

  /// What was heard and asked before a refresh.
  struct Before {
    std::size_t heard, syncs;
  };

  /// Refreshes while the service holds the catalogue and every sync, and waits until it has the catalogue's request.
  Before RefreshWhileTheServiceHolds() {
    service->Hold(RequestKind::kCatalog);
    service->Hold(RequestKind::kSync);
    const Before before{statuses.All().size(), Count(RequestKind::kSync)};
    const std::size_t catalogues = Count(RequestKind::kCatalog);
    VLRefresh("token");
    AwaitRequests(RequestKind::kCatalog, catalogues + 1);
    return before;
  }

  mirrant::SyncService sync{*service, params.userID};
  VLFontFamily family;
  VLFont regular, bold;
};

TEST_F(VellocSync, AFamilyFollowsTheFilesOfItsFonts) {
  StartWithFamily();
  service->Hold(RequestKind::kSync);
  regular.Sync(true, true);
  regular.Sync(true, true);
  EXPECT_EQ(State(), "10/1");
  AwaitLoop();
  EXPECT_THAT(fontEvents.All(), IsEmpty());
  service->Release(RequestKind::kSync);
  AwaitState("20/2");
  EXPECT_THAT(fontEvents.All(), Contains(FieldsAre("nb-a1-v1", VLFontDictStatus::kSynced,
                                                   VLError{.text = "Font synced through Wendle:Family 1 Regular"})));
  bold.Sync(true, true);
  AwaitState("22/3");

  service->Hold(RequestKind::kSync);
  family.UnSync(true);
  EXPECT_EQ(State(), "33/4");
  service->Release(RequestKind::kSync);
  AwaitState("00/0");
  EXPECT_EQ(Count(RequestKind::kSync), 3);
}

TEST_F(VellocSync, AFontOnItsWayInWhileARefreshReadsTheCatalogueStaysOnItsWay) {
  StartWithFamily();
  const std::size_t heard = RefreshWhileTheServiceHolds().heard;
  regular.Sync(true, true);
  // Once the service has the request, only its answer ends the change.
  AwaitRequests(RequestKind::kSync, 1);
  EXPECT_EQ(State(), "10/1");
  service->Release(RequestKind::kCatalog);
  AwaitDone(heard);
  EXPECT_EQ(State(), "10/1");
  service->Release(RequestKind::kSync);
  AwaitState("20/2");
}

TEST_F(VellocSync, AFontOnItsWayOutWhileARefreshReadsTheCatalogueStaysOnItsWay) {
  StartWithFamily();
  regular.Sync(true, true);
  AwaitState("20/2");
  const auto [heard, syncs] = RefreshWhileTheServiceHolds();
  family.UnSync(true);
  AwaitRequests(RequestKind::kSync, syncs + 1);
  EXPECT_EQ(State(), "30/4");
  service->Release(RequestKind::kCatalog);
  // The scan of the sync service's folders after the load finds the file that is still there.
  AwaitDone(heard);
  EXPECT_EQ(State(), "30/4");
  service->Release(RequestKind::kSync);
  AwaitState("00/0");
}

// The scan after the load tells the family of its fonts again; those on their way have not moved, nor has it.
TEST_F(VellocSync, AFamilyOnItsWayWhileARefreshReadsTheCatalogueStaysOnItsWay) {
  StartWithFamily();
  regular.Sync(true, true);
  AwaitState("20/2");
  Before before = RefreshWhileTheServiceHolds();
  family.Sync(true);
  AwaitRequests(RequestKind::kSync, before.syncs + 1);
  EXPECT_EQ(State(), "21/1");
  service->Release(RequestKind::kCatalog);
  AwaitDone(before.heard);
  EXPECT_EQ(State(), "21/1");
  service->Release(RequestKind::kSync);
  AwaitState("22/3");

  // On its way out, with a folder that cannot be listed: each font is looked for, the one without a file too.
  bold.UnSync(true);
  AwaitState("20/2");
  before = RefreshWhileTheServiceHolds();
  family.UnSync(true);
  AwaitRequests(RequestKind::kSync, before.syncs + 1);
  EXPECT_EQ(State(), "30/4");
  {
    const os::ReadFaults unlistable([](const std::string& path) {
      const bool isFolder = path == mirrant::SystemFontsFolder() || path == mirrant::SystemFontsFolder() + "/";
      return isFolder ? std::make_error_code(std::errc::permission_denied) : std::error_code();
    });
    service->Release(RequestKind::kCatalog);
    AwaitDone(before.heard);
    EXPECT_EQ(State(), "30/4");
  }
  service->Release(RequestKind::kSync);
  AwaitState("00/0");
}

TEST_F(VellocSync, AFindDuringARefreshLeavesFontsOnTheirWay) {
  StartWithFamily();
  regular.Sync(true, true);
  AwaitState("20/2");
  const std::size_t finds = Count(RequestKind::kBulkFind);
  const auto [heard, syncs] = RefreshWhileTheServiceHolds();
  // One font on its way out with its file still there, the other on its way in without one.
  regular.UnSync(true);
  bold.Sync(true, true);
  AwaitRequests(RequestKind::kSync, syncs + 2);
  EXPECT_EQ(State(), "31/1");
  // Until the catalogue is there, the service answers.
  const auto [found, error] = Find({"Family1-Regular", "Family1-Bold"});
  EXPECT_EQ(error, VLError());
  EXPECT_EQ(Count(RequestKind::kBulkFind), finds + 1);
  ASSERT_EQ(found.size(), 2U);
  EXPECT_EQ(found[0].second.GetNbID(), regular.GetNbID());
  EXPECT_EQ(found[1].second.GetNbID(), bold.GetNbID());
  EXPECT_EQ(State(), "31/1");
  service->Release(RequestKind::kSync);
  AwaitState("02/2");
  service->Release(RequestKind::kCatalog);
  AwaitDone(heard);
}

TEST_F(VellocSync, AFontToldToLeaveItsFamilyAloneDoesSo) {
  StartWithFamily();
  regular.Sync(/*request=*/false, /*updateFamily=*/false);
  EXPECT_EQ(State(), "20/0");
  bold.Sync(/*request=*/false, /*updateFamily=*/true);
  EXPECT_EQ(State(), "22/3");
}

TEST_F(VellocSync, AFileThatIsNotTheFontLeavesItNotSyncedAndIsKept) {
  StartWithFamily();
  regular.Sync(true, true);
  AwaitState("20/2");
  const std::string synced = mirrant::SystemFontsFolder() + "/a1";
  const std::string font = test::Contents(synced);
  std::string noise(font.size(), '\0');
  std::generate(noise.begin(), noise.end(), [seed = 7u]() mutable { return static_cast<char>((seed *= 48271) >> 11); });
  const std::pair<const char*, std::string> kNotTheFont[] = {
      {"noise of the font's size", noise},
      {"the font cut short", font.substr(0, font.size() / 2)},
      {"an empty file", ""},
      {"another font", test::Contents("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")}};
  const VLError failure{Error_SharvelFontDictCreationFailed,
                        "SharvelFontDict creation failed for font: Family 1 Regular"};
  for (const auto& [what, bytes] : kNotTheFont) {
    SCOPED_TRACE(what);
    fontEvents.Clear();
    test::WriteFile(synced, bytes);
    AwaitState("00/0");
    EXPECT_THAT(fontEvents.Await(1), Contains(FieldsAre("nb-a1-v1", VLFontDictStatus::kUnsynced, failure)));
    EXPECT_EQ(test::Contents(synced), bytes);

    // A restart reads the folder the same way.
    Terminate();
    StartWithFamily();
    EXPECT_EQ(State(), "00/0");

    test::WriteFile(synced, font);
    AwaitState("20/2");
  }
}

TEST_F(VellocSync, AFileThatNeverComesIsGivenUpAtTheDeadline) {
  StartWithFamily();
  sync.NeverDeliver();
  regular.Sync(true, true);
  Pass(119s);
  EXPECT_EQ(State(), "10/1");
  Pass(1s);
  EXPECT_EQ(State(), "00/0");

  family.Sync(true);
  Pass(479s);
  EXPECT_EQ(State(), "11/1");
  Pass(1s);
  EXPECT_EQ(State(), "00/0");
}

// The refresh comes after the service's answer, which only the log tells: one before it would abandon the request.
TEST_F(VellocSync, AFontThatARefreshLeftOnItsWayIsStillGivenUpAtTheDeadline) {
  Trace();
  StartWithFamily();
  regular.Sync(true, true);
  AwaitState("20/2");
  sync.NeverDeliver();
  regular.UnSync(true);
  EXPECT_TRUE(Eventually([&] { return Occurrences(Log(), "Sync/Unsync successful for font Family 1 Regular") == 2; }));
  Refresh();
  EXPECT_EQ(State(), "30/4");
  Pass(119s);
  EXPECT_EQ(State(), "30/4");
  Pass(1s);
  EXPECT_EQ(State(), "20/2");
}

TEST_F(VellocSync, ACallbackOfTheExpiryMaySyncAgainAndRefresh) {
  params.fontCallback = [this](void*, int, VLFont font, const VLError& error, VLFontDictStatus status) {
    if (status == VLFontDictStatus::kUnsynced) VLRefresh("token"), font.Sync(true, true);
    return fontEvents.Add({font.GetNbID(), status, error}), true;
  };
  StartWithFamily();
  sync.NeverDeliver();
  regular.Sync(true, true);
  AwaitLoop();
  os::AdvanceClocks(120s);
  AwaitRequests(RequestKind::kSync, 2);
}

TEST_F(VellocSync, ARefusalPutsTheStatusBack) {
  StartWithFamily();
  service->FailNext(RequestKind::kSync, ErrorKind::kRetryLater, 1, "Come back tomorrow");
  regular.Sync(true, true);
  EXPECT_THAT(fontEvents.Await(1),
              ElementsAre(FieldsAre(_, VLFontDictStatus::kUnsynced, VLError{Error_RetryLater, "Come back tomorrow"})));
  AwaitState("00/0");

  regular.Sync(true, true);
  AwaitState("20/2");
  service->FailNext(RequestKind::kSync, ErrorKind::kOffline, 2);
  family.Sync(true);
  EXPECT_EQ(familyEvents.Await(1).at(0).second,
            (VLError{Error_UserOffline, "User offline: Sync Family request for Family 1 received an error"}));
  AwaitState("20/2");
  regular.UnSync(true);
  AwaitRequests(RequestKind::kSync, 4);
  AwaitState("20/2");
  EXPECT_EQ(VLGetError(), VLError());
}

// A refresh abandons what the service client still holds. The fonts of those requests go back to what the folders
// say, at once and in the model that follows too, and asked again they come.
TEST_F(VellocSync, AnActivationThatARefreshAbandonsIsPutBackAndCanBeAskedAgain) {
  StartWithFamily();
  service->Hold(RequestKind::kSync);
  regular.Sync(true, true);
  AwaitRequests(RequestKind::kSync, 1);
  EXPECT_EQ(State(), "10/1");
  service->SetFonts(Fonts(4));
  Refresh();
  EXPECT_EQ(State(), "00/0");
  EXPECT_THAT(fontEvents.All(), Contains(FieldsAre("nb-a1-v1", VLFontDictStatus::kUnsynced, _)));
  TakeFamily();
  EXPECT_EQ(State(), "00/0");
  service->Release(RequestKind::kSync);
  AwaitLoop();
  EXPECT_THAT(service->SyncWishes(params.userID).value(), IsEmpty());
  regular.Sync(true, true);
  AwaitState("20/2");

  // A family's request, the same way.
  service->Hold(RequestKind::kSync);
  family.Sync(true);
  AwaitRequests(RequestKind::kSync, 3);
  EXPECT_EQ(State(), "21/1");
  Refresh();
  EXPECT_EQ(State(), "20/2");
  TakeFamily();
  EXPECT_EQ(State(), "20/2");
  service->Release(RequestKind::kSync);
  family.Sync(true);
  AwaitState("22/3");
}

// The service may act on a request whose answer a refresh then abandons: the files that came decide, for the family
// too.
TEST_F(VellocSync, AFamilyWhoseRequestARefreshAbandonsFollowsTheFilesThatCame) {
  StartWithFamily();
  service->Hold(RequestKind::kSync);
  family.Sync(true);
  AwaitRequests(RequestKind::kSync, 1);
  EXPECT_EQ(State(), "11/1");
  const std::string font = test::Contents(Fonts(1).front().file);
  for (const char* key : {"a1", "a2"}) test::WriteFile(mirrant::SystemFontsFolder() + "/" + key, font);
  AwaitState("22/3");
  // A refresh that fails reads no catalogue, so no reading of the folders follows either.
  service->SetOnline(false);
  VLRefresh("token");
  errors.Await(1);
  EXPECT_EQ(State(), "22/3");
  service->Release(RequestKind::kSync);
}

TEST_F(VellocSync, ARequestThatARefreshDiscardsDoesNotWaitForEver) {
  StartWithFamily();
  VLPause(false);
  std::this_thread::sleep_for(50ms);
  sync.NeverDeliver();
  // Of these, the loop can take one before it reaches the gate.
  Family("Family 2").Sync(true);
  family.Sync(true);
  VLRefresh("token");
  EXPECT_EQ(State(), "00/0");
}

TEST_F(VellocSync, NothingIsAskedWhileAFatalErrorStands) {
  StartWithFamily();
  service->SetOnline(false);
  VLRefresh("token");
  errors.Await(1);
  family.Sync(true);
  bold.Sync(true, true);
  family.AddToFavorites(true);
  AwaitLoop();
  EXPECT_EQ(State(), "00/0");
  EXPECT_FALSE(family.IsFavorite());
  EXPECT_EQ(Count(RequestKind::kSync) + Count(RequestKind::kSetFavorite), 0);
}

TEST_F(VellocSync, FilesThatAreThereAtTheStartCountWithOrWithoutTheirDot) {
  const std::string font = test::Contents(Fonts(1).front().file);
  test::WriteFile(mirrant::SystemFontsFolder() + "/.a1", font);
  test::WriteFile(mirrant::PseudoFontsFolder() + "/a3", font);
  Start();
  EXPECT_EQ(Family("Family 1").GetSyncStatus(), FamilyStatus::kPartlySynced);
  EXPECT_EQ(Family("Family 2").GetSyncStatus(), FamilyStatus::kPartlySynced);

  os::RemoveFile(mirrant::PseudoFontsFolder() + "/a3");
  EXPECT_TRUE(Eventually([] { return Family("Family 2").GetSyncStatus() == FamilyStatus::kNotSynced; }));
}

// A folder that cannot be listed is no empty one: a font whose file is there stays synced.
TEST_F(VellocSync, AFolderOfTheSyncServiceThatCannotBeListedHidesNoFontInIt) {
  test::WriteFile(mirrant::SystemFontsFolder() + "/a1", test::Contents(Fonts(1).front().file));
  const os::ReadFaults unlistable([](const std::string& path) {
    const bool isFolder = path == mirrant::SystemFontsFolder() || path == mirrant::SystemFontsFolder() + "/";
    return isFolder ? std::make_error_code(std::errc::permission_denied) : std::error_code();
  });
  Start();
  EXPECT_EQ(Family("Family 1").GetSyncStatus(), FamilyStatus::kPartlySynced);
}

TEST_F(VellocSync, AFontFoundBeforeTheCatalogueStaysTheFontOfTheModel) {
  service->Hold(RequestKind::kCatalog);
  Initialize();
  VLFont found = Find({"Family1-Bold"}).first.at(0).second;
  service->Release(RequestKind::kCatalog);
  AwaitStatus(VLStatusCode::Done_Initialized);
  found.Sync(true, true);
  EXPECT_TRUE(Eventually([&] { return found.GetSyncStatus() == FontStatus::kSynced; }));
  EXPECT_EQ(Family("Family 1").GetNumFonts(), 2);
}

// A client may hold a font of an earlier catalogue. What it asks for shows in the current model, and both settle when
// the file comes, not at the deadline.
TEST_F(VellocSync, ASyncThroughAFontOfAnEarlierCatalogueEndsWhenTheFileComes) {
  StartWithFamily();
  service->SetFonts(Fonts(4));
  Refresh();
  VLFont earlier = regular;
  TakeFamily();
  service->Hold(RequestKind::kSync);
  earlier.Sync(true, true);
  AwaitRequests(RequestKind::kSync, 1);
  EXPECT_EQ(earlier.GetSyncStatus(), FontStatus::kSyncing);
  EXPECT_EQ(State(), "10/1");
  service->Release(RequestKind::kSync);
  AwaitState("20/2");
  EXPECT_TRUE(Eventually([&] { return earlier.GetSyncStatus() == FontStatus::kSynced; }));
}

// The client keeps the font that it heard of last. A refusal of what a font of an earlier catalogue asked is told of
// the current font last, and with the service's reason, so that the client goes on with the font of the model.
TEST_F(VellocSync, ARefusalThroughAFontOfAnEarlierCatalogueIsToldLastOfTheCurrentFont) {
  const auto heard = std::make_shared<Journal<std::pair<VLFont, VLError>>>();
  params.fontCallback = [heard, record = RecordInto(fontEvents)](void* data, int index, VLFont font,
                                                                 const VLError& error, VLFontDictStatus status) {
    if (status == VLFontDictStatus::kUnsynced) heard->Add({font, error});
    return record(data, index, std::move(font), error, status);
  };
  StartWithFamily();
  service->SetFonts(Fonts(4));
  Refresh();
  VLFont earlier = regular;
  TakeFamily();
  service->FailNext(RequestKind::kSync, ErrorKind::kRetryLater, 1, "Come back tomorrow");
  earlier.Sync(true, true);
  const std::vector<std::pair<VLFont, VLError>> told = heard->Await(2);
  ASSERT_EQ(told.size(), 2U);
  for (const auto& [font, error] : told) EXPECT_EQ(error, (VLError{Error_RetryLater, "Come back tomorrow"}));
  EXPECT_EQ(State(), "00/0");
  // A change that tells the clients nothing shows in the font that they kept.
  regular.Sync(true, true);
  EXPECT_EQ(told.back().first.GetSyncStatus(), FontStatus::kSyncing);
  AwaitState("20/2");
}

// The service took the request, and its file has not come when a new catalogue replaces the model: the new model shows
// the change under way until the deadline settles it from the folders.
TEST_F(VellocSync, AChangeUnderWayWhenTheCatalogueChangesShowsInTheNewModel) {
  struct Case {
    const char* what;
    bool sync;
    const char* underWay;
    const char* settled;
  };
  const Case kCases[] = {{"on its way in", true, "10/1", "00/0"}, {"on its way out", false, "30/4", "20/2"}};
  Trace();
  for (const auto& [what, sync, underWay, settled] : kCases) {
    SCOPED_TRACE(what);
    StartWithFamily();
    if (!sync) {
      regular.Sync(true, true);
      AwaitState("20/2");
    }
    this->sync.NeverDeliver();
    const std::size_t answered = Occurrences(Log(), "Sync/Unsync successful for font Family 1 Regular");
    sync ? regular.Sync(true, true) : regular.UnSync(true);
    EXPECT_TRUE(Eventually(
        [&] { return Occurrences(Log(), "Sync/Unsync successful for font Family 1 Regular") == answered + 1; }));
    service->SetFonts(Fonts(4));
    Refresh();
    TakeFamily();
    EXPECT_EQ(State(), underWay);
    Pass(120s);
    AwaitState(settled);
    Terminate();
    this->sync.SetDelay(0ms);
    service->SetFonts(Fonts(3));
  }
}

class VellocFavorites : public LibraryTest {
 protected:
  VellocFavorites() { service->Hold(RequestKind::kFont); }

  static std::uint64_t CountFavorites() {
    return VLGetExploreFonts().Filter({.favoritesOnly = true}).GetNumFontFamilies();
  }
};

TEST_F(VellocFavorites, AreFetchedInPagesOnceTwoHoursHavePassed) {
  service->SetFonts(Fonts(260, 1));
  for (int i = 1; i <= 250; ++i) service->SetFavorite(params.userID, "family-" + std::to_string(i), true);
  Start();
  AwaitLoop();
  EXPECT_EQ(Count(RequestKind::kFavoriteCount), 0);

  os::AdvanceClocks(7200s);
  EXPECT_TRUE(Eventually([] { return CountFavorites() == 250; }));
  AwaitLoop();
  EXPECT_EQ(Count(RequestKind::kFavoritePage), 3);
  EXPECT_FALSE(Family("Family 251").IsFavorite());
}

TEST_F(VellocFavorites, NoCountAsksForMoreThanAThousandPages) {
  const std::pair<std::uint64_t, std::uint64_t> kCases[] = {{0, 0},        {1, 1},          {100, 1},          {101, 2},
                                                            {99'900, 999}, {100'001, 1000}, {UINT64_MAX, 1000}};
  for (const auto& [families, pages] : kCases) EXPECT_EQ(CountFavoritePages(families), pages) << families;
}

TEST_F(VellocFavorites, ABrokenPageMarksNothingAndAFailedCountIsNotFatal) {
  service->SetFavorite(params.userID, "family-2", true);
  service->AnswerNextWith(RequestKind::kFavoritePage, R"([{"slug":"family-1"},{"slug":7}])");
  Trace();
  Start();
  os::AdvanceClocks(7200s);
  AwaitLog("while parsing favorites json");
  EXPECT_EQ(CountFavorites(), 0);

  service->FailNext(RequestKind::kFavoriteCount, ErrorKind::kOffline);
  os::AdvanceClocks(7201s);
  EXPECT_THAT(errors.Await(1), ElementsAre(VLError{Error_UserOffline,
                                                   "User offline: Favorite families count request received an error"}));
}

TEST_F(VellocFavorites, AChangeThatFailsTwiceIsUndoneAndReportedOnce) {
  Start();
  VLFontFamily family = Family("Family 2");
  service->FailNext(RequestKind::kSetFavorite, ErrorKind::kOffline, 3);
  family.AddToFavorites(true);
  EXPECT_THAT(familyEvents.Await(1),
              ElementsAre(FieldsAre("Family 2", VLError{Error_UserOffline,
                                                        "User offline: Set favorite request for family family-2 "
                                                        "received an error"})));
  EXPECT_FALSE(family.IsFavorite());
  EXPECT_EQ(Count(RequestKind::kSetFavorite), 2);

  family.AddToFavorites(true);
  EXPECT_EQ(familyEvents.Await(2).at(1).second, VLError{.text = "Set favorite request for family Family 2 succeeded"});
  EXPECT_TRUE(family.IsFavorite());
  EXPECT_THAT(service->Favorites(params.userID), ElementsAre("family-2"));
}

}  // namespace
}  // namespace vl
