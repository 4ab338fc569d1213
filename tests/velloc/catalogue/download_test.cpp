#include <future>

#include "fixtures.h"
#include "os/file_lock.h"
#include "runtime/task_execution.h"
#include "zut/font_engine.h"

namespace vl {
namespace {

using enum VLFontDictStatus;
using enum VLErrorCode;
using testing::_;
using testing::FieldsAre;

const std::string kBoldId = "nb-a2-v1";
const auto kBoldAdded = FieldsAre(kBoldId, kAdded, VLError{.text = "Font added:Family 1 Bold"});
const auto kBoldCancelled =
    FieldsAre(kBoldId, kFailed,
              VLError{Error_RetryLater, "Retry after the refresh: the download of font Family 1 Bold was cancelled."});

/// A requester that asks again from its callback, a number of times. The copies that the library keeps, and may call
/// after the test's locals are gone, own all that they touch.
struct AskingAgain {
  bool operator()(void*, int, const VLFont& font, const VLError& error, VLFontDictStatus status) const {
    heard->Add({font.GetNbID(), status, error});
    if (heard->All().size() <= times) VLFont(font).ScheduleFontDownload(*this, VLFontOperationMode::kFetch, {});
    return true;
  }

  /// All that it has heard, once the answer that it does not ask again after is in.
  std::vector<FontEvent> AwaitLastAnswer() const { return heard->Await(times + 1); }

  std::size_t times = 0;
  std::shared_ptr<Journal<FontEvent>> heard = std::make_shared<Journal<FontEvent>>();
};

class VellocDownloads : public LibraryTest {
 protected:
  /// No display font, so nobody has asked for it.
  static VLFont Bold() { return Family("Family 1").GetNthFont(1); }
  static std::string Served() { return test::Contents(Fonts(1).front().file); }

  static bool Purge(VLPurgeKind kind) {
    const auto results = std::make_shared<Journal<bool>>();
    VLPurgeCacheTask(kind, [results](void*, bool success, const VLError&) { return results->Add(success), true; });
    return results->Await(1).at(0);
  }
};

TEST_F(VellocDownloads, ARequestedFontArrivesOnceAndANewProcessHasItWithoutADownload) {
  (void)ChildProcess([&] {
    StartAndSettle();
    EXPECT_FALSE(Bold().GetSharvelFontDict());
    service->Hold(RequestKind::kFont);
    Request(Bold());
    Request(Bold());
    AwaitLoop();
    service->Release(RequestKind::kFont);

    EXPECT_THAT(answers.Await(2), ElementsAre(kBoldAdded, kBoldAdded));
    EXPECT_THAT(fontEvents.All(), IsEmpty());
    EXPECT_EQ(Downloads(kBoldId), 1);
    EXPECT_EQ(SVFontDictGetFontName(Bold().GetSharvelFontDict()), "ComicNeue-Regular");
    EXPECT_TRUE(test::Contents(Bold().GetFontFilePath()) == Served());
    Terminate();
  });
  Start();
  EXPECT_TRUE(SVFontDictIsUsable(Bold().GetSharvelFontDict()));
  EXPECT_EQ(Bold().GetFontFilePath(), fontsFolder + ".a2");
  EXPECT_EQ(Count(RequestKind::kFont), 0);
}

TEST_F(VellocDownloads, ARequestThatComesWhileTheAnswerIsBeingStoredMakesNoSecondDownload) {
  StartAndSettle();
  const os::WriteFaults slowDisk([&](const std::string& path) {
    if (path.starts_with(fontsFolder)) Request(Bold()), std::this_thread::sleep_for(50ms);
    return std::error_code();
  });
  Request(Bold());
  EXPECT_THAT(answers.Await(2), Each(kBoldAdded));
  EXPECT_EQ(Downloads(kBoldId), 1);
}

TEST_F(VellocDownloads, FifteenDisplayFontsComeFirstAndNeverMoreThanTwoHundred) {
  service->SetFonts(Fonts(250, 1));
  service->Hold(RequestKind::kFont);
  Start();
  AwaitLoop();
  EXPECT_EQ(Count(RequestKind::kFont), 15);

  service->Release(RequestKind::kFont);
  fontEvents.Await(190);
  std::size_t requests = 0;
  EXPECT_TRUE(Eventually([&] {
    AwaitLoop();
    return std::exchange(requests, Count(RequestKind::kFont)) == fontEvents.All().size();
  }));
  EXPECT_LE(Count(RequestKind::kFont), 200);

  Request(Family("Family 250").GetDisplayFont());
  EXPECT_EQ(answers.Await(1).at(0).status, kAdded);
}

TEST_F(VellocDownloads, AFullCacheStopsDisplayFontsButNotRequests) {
  params.memCacheSize = params.diskCacheSize = Served().size() / 2;
  service->SetFonts(Fonts(30));
  Trace();
  Start();
  AwaitLog("Stopping downloading");
  AwaitLoop();
  EXPECT_LT(Count(RequestKind::kFont), 30);
  Request(Bold());
  EXPECT_TRUE(Eventually([&] { return Downloads(kBoldId) == 1; }));
}

TEST_F(VellocDownloads, GarbageIsDownloadedTwiceAndThenGivenUp) {
  StartAndSettle();
  service->AnswerNextWith(RequestKind::kFont, "garbage", 2);
  Request(Bold());
  const VLError failure{Error_SharvelFontDictCreationFailed, "SharvelFontDict creation failed for font: Family 1 Bold"};
  EXPECT_THAT(answers.Await(1), ElementsAre(FieldsAre(kBoldId, kFailed, failure)));
  Request(Bold());
  AwaitLoop();
  EXPECT_EQ(Downloads(kBoldId), 2);
  EXPECT_THAT(NamesIn(fontsFolder), ElementsAre(".a1", ".a3", ".a5"));
}

TEST_F(VellocDownloads, ADamagedCacheFileIsReplaced) {
  test::WriteFile(fontsFolder + ".a2", "garbage");
  StartAndSettle();
  Request(Bold());
  EXPECT_THAT(answers.Await(1), ElementsAre(kBoldAdded));
  EXPECT_TRUE(test::Contents(fontsFolder + ".a2") == Served());
}

TEST_F(VellocDownloads, AFailedDownloadTellsOnlyItsRequesterAndCanBeRepeated) {
  StartAndSettle();
  service->FailNext(RequestKind::kFont, ErrorKind{200});
  Request(Bold());
  const VLError failure{Error_Unknown,
                        "Unknown error:  Font Download request for font Family 1 Bold received an error."};
  EXPECT_THAT(answers.Await(1), ElementsAre(FieldsAre(kBoldId, kFailed, failure)));
  EXPECT_EQ(VLGetError(), VLError());
  Request(Bold());
  EXPECT_THAT(answers.Await(2), ElementsAre(_, kBoldAdded));
}

TEST_F(VellocDownloads, AnExpiredTokenIsRenewedAndAFailedRenewalIsFatal) {
  StartAndSettle();
  os::AdvanceClocks(24h);
  Request(Bold());
  EXPECT_THAT(answers.Await(1), ElementsAre(kBoldAdded));
  EXPECT_EQ(Count(RequestKind::kCdnDetails), 2);

  os::AdvanceClocks(24h);
  service->FailNext(RequestKind::kCdnDetails, ErrorKind::kOffline);
  Request(Family("Family 2").GetNthFont(1));
  const VLError failure{Error_UserOffline, "User offline: Not able to get CDN token", true};
  EXPECT_THAT(answers.Await(2).at(1), FieldsAre(_, kFailed, failure));
  EXPECT_THAT(errors.All(), ElementsAre(failure));
}

TEST_F(VellocDownloads, ARequestThatJoinsADownloadStillRenewsAnExpiredTokenAndHearsOfAFailedRenewal) {
  StartAndSettle();
  service->Hold(RequestKind::kFont);
  Request(Bold());
  EXPECT_TRUE(Eventually([&] { return Downloads(kBoldId) == 1; }));
  os::AdvanceClocks(24h);
  Request(Bold());
  AwaitLoop();
  EXPECT_EQ(Count(RequestKind::kCdnDetails), 2);

  os::AdvanceClocks(24h);
  service->FailNext(RequestKind::kCdnDetails, ErrorKind::kOffline);
  Request(Bold());
  const VLError failure{Error_UserOffline, "User offline: Not able to get CDN token", true};
  EXPECT_THAT(answers.Await(1), ElementsAre(FieldsAre(kBoldId, kFailed, failure)));
  // The download that it joined goes on, and its answer reaches all three: the service refuses its token by now.
  EXPECT_THAT(LockFiles(), ElementsAre(fontsFolder + ".a2.dtmp"));
  service->Release(RequestKind::kFont);
  const auto refused = FieldsAre(kBoldId, kFailed, testing::Field(&VLError::text, HasSubstr("Font Download request")));
  EXPECT_THAT(answers.Await(4), ElementsAre(_, refused, refused, refused));
  EXPECT_EQ(Downloads(kBoldId), 1);
}

TEST_F(VellocDownloads, AnExpiryThatCannotBeReadIsFatal) {
  service->SetTokenLifetime(std::chrono::years(100));
  Initialize();
  EXPECT_THAT(errors.Await(1).at(0), FieldsAre(Error_NimbraUnreachable, HasSubstr("out_of_range for stoi"), true));
}

TEST_F(VellocDownloads, ARefreshTellsTheRequesterOfAnAbortedDownloadWhoCanThenAskAgain) {
  StartAndSettle();
  service->Hold(RequestKind::kFont);
  for (std::size_t aborted = 1; aborted <= 2; ++aborted) {
    Request(Bold());
    EXPECT_TRUE(Eventually([&] { return Downloads(kBoldId) == aborted; }));
    EXPECT_THAT(LockFiles(), ElementsAre(fontsFolder + ".a2.dtmp"));
    Refresh();
    EXPECT_THAT(LockFiles(), IsEmpty());
    EXPECT_THAT(answers.All(), ElementsAre(kBoldCancelled));
    answers.Clear();
  }
  service->Release(RequestKind::kFont);
  Request(Bold());
  EXPECT_THAT(answers.Await(1), ElementsAre(kBoldAdded));
}

TEST_F(VellocDownloads, ARefreshTellsTheRequesterWhoseDownloadWaitedInTheQueue) {
  Trace();
  StartAndSettle();
  std::optional<os::FileLock> otherProcess(fontsFolder + ".a4.dtmp");
  ASSERT_TRUE(otherProcess->TryLock());
  Request(Family("Family 2").GetNthFont(1));  // Holds the event loop while the other process downloads.
  AwaitLog("TimedLockSharable called for : 10000ms!");
  // The answer comes once the loop takes work again, so a requester that asks again at once, as often as it likes,
  // is heard and is not answered again from inside its own callback.
  const AskingAgain askAgain{.times = 1};
  Bold().ScheduleFontDownload(askAgain, VLFontOperationMode::kFetch, {});

  VLRefresh("fresh-token");
  EXPECT_THAT(askAgain.heard->All(), ElementsAre(kBoldCancelled));
  otherProcess.reset();
  AwaitStatus(VLStatusCode::Done_Initialized);
  EXPECT_THAT(askAgain.AwaitLastAnswer(), ElementsAre(kBoldCancelled, kBoldAdded));
  EXPECT_EQ(Downloads(kBoldId), 1);
  EXPECT_TRUE(SVFontDictIsUsable(Bold().GetSharvelFontDict()));
}

TEST_F(VellocDownloads, WaitsForAnotherProcessesDownloadAndClearsAwayDeadLockFiles) {
  test::WriteFile(fontsFolder + ".dead.dtmp", "");
  test::WriteFile(fontsFolder + ".dead.TMP", "");
  std::optional<os::FileLock> otherProcess(fontsFolder + ".a2.dtmp");
  ASSERT_TRUE(otherProcess->TryLock());
  Trace();
  StartAndSettle();
  AwaitLog("InitialUpdateCacheUtil() ended");
  EXPECT_THAT(NamesIn(fontsFolder), ElementsAre(".a1", ".a2.dtmp", ".a3", ".a5"));

  Request(Bold());
  AwaitLog("TimedLockSharable called for : 10000ms!");
  os::WriteFileAtomically(fontsFolder + ".a2", Served());
  otherProcess.reset();
  EXPECT_THAT(answers.Await(1), ElementsAre(kBoldAdded));
  EXPECT_EQ(Downloads(kBoldId), 0);
}

TEST_F(VellocDownloads, TheCacheLearnsWhatOtherProcessesStoreAndDelete) {
  Trace();
  StartAndSettle();
  AwaitLog("InitialUpdateCacheUtil() ended");
  os::WriteFileAtomically(fontsFolder + ".a2", Served());
  AwaitLog("file added successfully to the disk cache .a2");
  os::RemoveFile(fontsFolder + ".a1");
  AwaitLog("file removed successfully from the disk cache .a1");
  EXPECT_TRUE(Purge(VLPurgeKind::kDisk));
  EXPECT_THAT(NamesIn(fontsFolder), IsEmpty());
}

TEST_F(VellocDownloads, ACallerWhoJoinsADisplayFontsDownloadDoesNotEndTheFetchingAhead) {
  service->SetFonts(Fonts(16, 1));
  service->Hold(RequestKind::kFont);
  Start();
  for (int i = 1; i <= 15; ++i) Request(Family("Family " + std::to_string(i)).GetDisplayFont());
  AwaitLoop();
  service->Release(RequestKind::kFont);
  answers.Await(15);
  fontEvents.Await(16);
  EXPECT_EQ(Count(RequestKind::kFont), 16);
}

TEST_F(VellocDownloads, TheModeSaysWhereAFontMayComeFrom) {
  StartAndSettle();
  Request(Bold(), VLFontOperationMode::kFindOnly);
  test::WriteFile(fontsFolder + ".a2", Served());
  test::WriteFile(fontsFolder + ".a4", Served());
  Request(Bold());
  Request(Bold());
  EXPECT_THAT(answers.All(), ElementsAre(kBoldAdded));

  Request(Family("Family 2").GetNthFont(1), VLFontOperationMode::kDownload);
  answers.Await(2);
  EXPECT_EQ(Family("Family 3").DownloadStyles(), VLError());
  EXPECT_EQ(fontEvents.Await(1).at(0).id, "nb-a6-v1");
  EXPECT_EQ(std::tuple(Downloads(kBoldId), Downloads("nb-a4-v1")), std::tuple(0, 1));
}

TEST_F(VellocDownloads, APauseDefersFontsAndAResumeDeliversOrDiscardsThem) {
  Trace();
  StartAndSettle();
  for (const auto& [name, discard] : {std::pair("Family 2", true), {"Family 1", false}}) {
    const VLFont font = Family(name).GetNthFont(1);
    VLPause(true);
    VLPause(true);
    EXPECT_TRUE(IsVlReady());
    Family(name).GetDisplayFont().Sync(false, true);
    Request(font);
    AwaitLog(font.GetFontName() + " has been added silently");
    EXPECT_THAT(answers.All(), IsEmpty());
    EXPECT_THAT(fontEvents.All(), IsEmpty());
    VLResume(discard);
    EXPECT_EQ(GetVlStatus(), VLStatusCode::Done_Initialized);
    AwaitLoop();
  }
  EXPECT_THAT(answers.Await(1), ElementsAre(kBoldAdded));
  EXPECT_THAT(fontEvents.All(), ElementsAre(FieldsAre("nb-a1-v1", kSynced, _)));
}

TEST_F(VellocDownloads, AFontStoredAcrossAResumeArrivesAlsoWhenTheResumeDiscardsWhatWaited) {
  StartAndSettle();
  VLPause(true);
  const os::WriteFaults resumeMidway([&](const std::string& path) {
    if (path.starts_with(fontsFolder)) VLResume(/*discardDeferred=*/true);
    return std::error_code();
  });
  Request(Bold());
  EXPECT_THAT(answers.Await(1), ElementsAre(kBoldAdded));
  AwaitLoop();
  EXPECT_THAT(answers.All(), SizeIs(1));
}

// A discard ends what waited for the resume that asked for it, and nothing that a later pause keeps.
TEST_F(VellocDownloads, AFontKeptByAPauseRightAfterADiscardingResumeArrivesAtTheNextResume) {
  Trace();
  StartAndSettle();
  service->Hold(RequestKind::kFont);
  Request(Bold());
  AwaitLoop();
  // The loop is kept busy, so that nothing posted by the resume runs before the next pause keeps the font.
  std::promise<void> opening;
  const std::shared_future<void> opened = opening.get_future().share();
  const auto running = std::make_shared<std::promise<void>>();
  std::future<void> started = running->get_future();
  TaskExecution({[opened, running] { running->set_value(), opened.wait(); }, VLTaskPriority::kHigh});
  EXPECT_EQ(started.wait_for(10s), std::future_status::ready);
  VLPause(true);
  VLResume(/*discardDeferred=*/true);
  VLPause(true);
  service->Release(RequestKind::kFont);
  AwaitLog("font Family 1 Bold has been added silently");
  opening.set_value();
  AwaitLoop();
  EXPECT_THAT(answers.All(), IsEmpty());
  VLResume(/*discardDeferred=*/false);
  EXPECT_THAT(answers.Await(1), ElementsAre(kBoldAdded));
}

TEST_F(VellocDownloads, PurgingAndFreeingTakeFontsAway) {
  StartAndSettle();
  VLFont font = Family("Family 1").GetDisplayFont();
  const SVBaseRef before = font.GetSharvelFontDict();
  font.FreeMemDataStore();
  EXPECT_FALSE(SVFontDictIsUsable(before));
  EXPECT_TRUE(SVFontDictIsUsable(font.GetSharvelFontDict()));

  EXPECT_TRUE(Purge(VLPurgeKind::kDisk));
  EXPECT_THAT(NamesIn(fontsFolder), IsEmpty());
  EXPECT_TRUE(font.IsReady());
  EXPECT_TRUE(Purge(VLPurgeKind::kEverything));
  EXPECT_FALSE(font.IsReady());
  EXPECT_FALSE(os::Exists(cacheFolder));
  EXPECT_THAT(fontEvents.All(),
              Contains(FieldsAre("nb-a1-v1", kRemoved, VLError{.text = "Font removed:Family 1 Regular"})));
}

TEST_F(VellocDownloads, RefreshesDoNotGrowTheDiskCache) {
  // With the 5 % that the catalogue does not need, this holds the three display fonts and no fourth font.
  params.diskCacheSize = Served().size() * 7 / 2;
  StartAndSettle();
  for (int i = 0; i < 4; ++i) Refresh();
  Request(Bold());
  answers.Await(1);
  EXPECT_THAT(NamesIn(fontsFolder), SizeIs(3));
}

TEST_F(VellocDownloads, AnotherUserWhoRestartsTheLibraryCachesFontsInTheirOwnFolder) {
  InitParams second = params;
  second.userID = "other@example.org";
  const std::string secondFonts = folder / "Orvik/velloc/common/.1/.730899674924722773/.f/";
  (void)ChildProcess([&] {
    // A first client without a tracking identifier lets another join; a fatal error makes that join start again.
    params.trackingID.clear();
    StartAndSettle();
    service->AnswerNextWith(RequestKind::kCatalog, "not json", 4);
    VLRefresh("token");
    errors.Await(1);
    ASSERT_FALSE(VLInitialize(second).empty());
    AwaitStatus(VLStatusCode::Done_Initialized);

    // The cache learns what another process of the new user stores.
    os::WriteFileAtomically(secondFonts + ".a4", Served());
    EXPECT_TRUE(Eventually([&] { return Purge(VLPurgeKind::kDisk) && !os::Exists(secondFonts + ".a4"); }));

    Request(Bold());
    EXPECT_THAT(answers.Await(1), ElementsAre(kBoldAdded));
    EXPECT_EQ(Bold().GetFontFilePath(), secondFonts + ".a2");
    EXPECT_EQ(VLGetError(), VLError());
    // The first user's folder went with the start, and nothing brings it back.
    EXPECT_FALSE(os::Exists(cacheFolder));
    Terminate();
  });
  params = second;
  Start();
  EXPECT_TRUE(SVFontDictIsUsable(Bold().GetSharvelFontDict()));
  EXPECT_EQ(Bold().GetFontFilePath(), secondFonts + ".a2");
  EXPECT_EQ(Downloads(kBoldId), 0);
}

}  // namespace
}  // namespace vl
