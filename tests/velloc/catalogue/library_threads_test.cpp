#include <barrier>

#include "catalogue/font.h"
#include "catalogue/font_family.h"
#include "catalogue/font_repo.h"
#include "fixtures.h"
#include "mirrant/sync_service.h"
#include "runtime/task_execution.h"

namespace vl {
namespace {

class VellocLibraryThreads : public LibraryTest {
 protected:
  mirrant::SyncService sync{*service, params.userID};
};

// The library's functions say "Any thread" in their header; here two threads start it, refresh it, pause it, find
// fonts, empty the cache and end it at once.
TEST_F(VellocLibraryThreads, TheLibrarysFunctionsTakeCallsFromTwoThreadsAtOnce) {
  {
    SCOPED_TRACE("starts and ends");
    // Of two starts at once one starts the library; the other is told that it runs already.
    // Then both end it, or one ends it while the other refreshes and purges, which either go ahead or are refused.
    for (int round = 0; round < 4; ++round) {
      std::array<std::string, 2> ids;
      test::OnTwoThreadsAtOnce([&](int thread) { ids[thread] = VLInitialize(params); }, 1);
      ASSERT_EQ(ids[0].empty() + ids[1].empty(), 1) << "round " << round;
      clientId = ids[0] + ids[1];
      AwaitStatus(VLStatusCode::Done_Initialized);
      const auto purged = std::make_shared<Journal<bool>>();
      test::OnTwoThreadsAtOnce(
          [&](int thread) {
            if (thread == 0 || round % 2 == 0) return VLTerminate(clientId);
            VLRefresh("fresh-token");
            VLPurgeCacheTask(VLPurgeKind::kMemory,
                             [purged](void*, bool success, const VLError&) { return purged->Add(success), true; });
          },
          1);
      EXPECT_TRUE(VLGetExploreFonts().IsEmpty());
      if (round % 2 == 1) {
        EXPECT_THAT(purged->Await(1), SizeIs(1)) << "round " << round;
      }
    }
  }
  StartAndSettle();
  const struct {
    const char* what;
    int rounds;
    std::function<void(int)> call;
  } cases[] = {
      // Purges wait for the library's loop, so fewer rounds.
      {"the catalogue, finds and purges", 5,
       [&](int thread) {
         VLPause(thread == 0);
         VLResume(false);
         EXPECT_EQ(VLGetExploreFonts().GetNumFontFamilies(), 3U);
         const auto [found, error] = Find({thread == 0 ? "Family1-Bold" : "Family3-Regular", "Nothing"});
         ASSERT_EQ(found.size(), 2U);
         EXPECT_EQ(found[0].second.GetNbID(), thread == 0 ? "nb-a2-v1" : "nb-a5-v1");
         EXPECT_TRUE(found[1].second.IsEmpty());
         const auto purged = std::make_shared<Journal<bool>>();
         VLPurgeCacheTask(VLPurgeKind::kMemory,
                          [purged](void*, bool success, const VLError&) { return purged->Add(success), true; });
         EXPECT_THAT(purged->Await(1), ElementsAre(true));
       }},
      {"refreshes", 5,
       [&](int thread) {
         VLRefresh(thread == 0 ? "first" : "second");
         // A refresh drops what another asked meanwhile, so each waits for the library to be done again.
         AwaitStatus(VLStatusCode::Done_Initialized);
       }},
  };
  for (const auto& [what, rounds, call] : cases) {
    SCOPED_TRACE(what);
    test::OnTwoThreadsAtOnce(call, rounds);
  }
  AwaitStatus(VLStatusCode::Done_Initialized);
  EXPECT_EQ(VLGetExploreFonts().GetNumFontFamilies(), 3U);
  EXPECT_EQ(service->Requests(RequestKind::kBulkFind).size(), 0U) << "the catalogue was at hand";
}

// The handles of a set, a family and a font say "Any thread"; here two threads read one family and its fonts, make
// them ready, mark them and sync one font each, at once.
TEST_F(VellocLibraryThreads, TheHandlesOfTheModelTakeCallsFromTwoThreadsAtOnce) {
  StartAndSettle();
  const VLFontSet set = VLGetExploreFonts();
  VLFontFamily family = Family("Family 1");
  std::atomic<int> readyDictionaries = 0;
  std::barrier bothReady(2);
  const struct {
    const char* what;
    int rounds;
    std::function<void(int)> call;
  } cases[] = {
      {"the set", 20,
       [&](int) {
         EXPECT_EQ(set.GetNumFontFamilies(), 3U);
         EXPECT_EQ(set.GetNthFontFamily(0).GetFamilyName(), "Family 1");
         EXPECT_TRUE(set.GetNthFontFamily(3).IsEmpty());
         EXPECT_EQ(set.Filter({}).GetNumFontFamilies(), 3U);
         EXPECT_LE(set.FeaturedFonts().GetNumFontFamilies(), 3U);
       }},
      {"a family", 20,
       [&](int thread) {
         EXPECT_EQ(family.GetFamilyName(), "Family 1");
         EXPECT_FALSE(family.GetFamilySlug().empty());
         family.GetDefaultLanguage();
         EXPECT_EQ(family.GetNumFonts(), 2U);
         EXPECT_EQ(family.GetNthFont(thread).GetStyleName(), thread == 0 ? "Regular" : "Bold");
         EXPECT_TRUE(family.GetNthFont(2).IsEmpty());
         EXPECT_EQ(family.GetDisplayFont().GetNbID(), "nb-a1-v1");
         EXPECT_TRUE(family.IsReady());
         if (thread == 0) family.AddToFavorites(false);
         if (thread == 1) family.RemoveFromFavorites(false);
         family.IsFavorite();
         EXPECT_EQ(family.DownloadStyles(), VLError{});
       }},
      // The dictionary's answer waits for the library's loop, so fewer rounds.
      {"a font", 5,
       [&](int thread) {
         VLFont font = family.GetNthFont(thread);
         EXPECT_EQ(font.GetFontName(), font.GetFamilyName() + " " + font.GetStyleName());
         EXPECT_EQ(font.GetPostScriptName(), thread == 0 ? "Family1-Regular" : "Family1-Bold");
         font.GetLocalizedName(VLLanguage::kJapanese);
         EXPECT_TRUE(font.GetPath().empty());
         font.GetFontType();
         font.GetFontUseState();
         font.GetUsageFlags();
         font.GetDefaultLanguage();
         font.IsVariableFont();
         font.IsRecentlyAdded();
         font.GetFontClassification();
         font.GetFontWeight();
         font.GetFontWidth();
         font.GetFontXHeight();
         font.GetFontContrast();
         font.GetFontCapitals();
         font.GetFontNumerals();
         font.GetSimilarFonts();
         const auto own = font.GetFamily();
         EXPECT_EQ(own ? own->GetFamilyName() : "", "Family 1");
         // The other thread's font too, so that both make each ready at once. A font found ready gets no answer, and
         // one that another thread is making ready can read not ready for a moment: each waits for either.
         for (VLFont each : {family.GetNthFont(0), family.GetNthFont(1)}) {
           const auto answered = std::make_shared<Journal<FontEvent>>();
           // An answer can still come after the font was seen ready, so the callback keeps the journal.
           each.ScheduleFontDownload(
               [answered](void*, int, const VLFont& answeredFont, const VLError& error, VLFontDictStatus status) {
                 return answered->Add({answeredFont.GetNbID(), status, error}), true;
               },
               VLFontOperationMode::kFetch, VLTaskPriority::kHigh);
           EXPECT_TRUE(Eventually([&] { return !answered->All().empty() || each.IsReady(); })) << each.GetNbID();
         }
         // Neither takes its font's data away before the other has seen both ready.
         bothReady.arrive_and_wait();
         EXPECT_TRUE(font.IsReady());
         EXPECT_FALSE(font.GetFontFilePath().empty());
         EXPECT_GT(font.GetFontFileSize(), 0U);
         if (font.GetSharvelFontDict()) ++readyDictionaries;
         const auto kept = std::make_shared<Journal<bool>>();
         font.RequestSharvelFontDict(
             true, [kept](void*, VLFont, bool flag, const VLError&) { return kept->Add(flag), true; });
         EXPECT_THAT(kept->Await(1), ElementsAre(false));
         font.MarkFontUsed("document " + std::to_string(thread), VLFontUseOperation::kApply);
         // Its data goes back to the disk cache, from which the next round makes it ready again.
         font.FreeMemDataStore();
       }},
      {"syncs", 20,
       [&](int thread) {
         VLFont font = family.GetNthFont(thread);
         font.Sync(true, true);
         EXPECT_TRUE(Eventually([&] { return font.GetSyncStatus() == VLFontSyncStatus::kSynced; }));
         font.GetSyncStatus();
         family.GetSyncStatus();
       }},
  };
  for (const auto& [what, rounds, call] : cases) {
    SCOPED_TRACE(what);
    test::OnTwoThreadsAtOnce(call, rounds);
  }
  EXPECT_EQ(readyDictionaries, 2 * 5);
  // The family follows both of its fonts, whichever thread synced last.
  EXPECT_TRUE(Eventually([&] { return family.GetSyncStatus() == VLFamilySyncStatus::kSynced; }))
      << static_cast<int>(family.GetSyncStatus());
}

using VellocModelThreads = VellocTest;

// Two fonts of one family are synced on two threads at once: the family counts and stores its status in one step, so
// that it ends synced whichever thread counted last.
TEST_F(VellocModelThreads, AFamilyWhoseFontsAreSyncedOnTwoThreadsAtOnceEndsSynced) {
  const auto family = std::make_shared<FontFamily>(FamilyRecord{.slug = "slug", .familyName = "Family"});
  std::array<FontPtr, 2> fonts;
  for (int at = 0; at < 2; ++at) {
    const std::string id = "nb-a" + std::to_string(at + 1) + "-v1";
    fonts[at] = std::make_shared<Font>(id, FontRecord{.name = "Family " + id, .familyName = "Family", .styleName = id});
    family->AddFont(fonts[at]);
  }
  FontRepo::GetInstance()->Insert(family);
  // Each thread turns its font off and on many times, so that the threads' changes overlap; each ends with it on.
  constexpr int kRounds = 20;
  constexpr int kTurns = 50;
  int stale = 0;
  for (int round = 0; round < kRounds; ++round) {
    test::OnTwoThreadsAtOnce(
        [&](int thread) {
          for (int turn = 0; turn < kTurns; ++turn) {
            fonts[thread]->SetSyncStatus(VLFontSyncStatus::kNotSynced, true);
            fonts[thread]->SetSyncStatus(VLFontSyncStatus::kSynced, true);
          }
        },
        1);
    stale += family->GetSyncStatus() != VLFamilySyncStatus::kSynced;
  }
  FontRepo::DeleteInstance();
  EXPECT_EQ(stale, 0) << "of " << kRounds << " rounds";
}

// A font of an earlier catalogue passes how its request ended to the current font of its key while that one's file
// comes on another thread: the file that came decides, whichever thread is first.
TEST_F(VellocModelThreads, AnEarlierCatalogueEndsNoChangeThatTheCurrentFontsFileEndedOnAnotherThread) {
  const auto family = std::make_shared<FontFamily>(FamilyRecord{.slug = "slug", .familyName = "Family"});
  const FontRecord record{.name = "Family Regular", .familyName = "Family", .styleName = "Regular"};
  const auto current = std::make_shared<Font>("nb-a1-v1", record);
  const auto earlier = std::make_shared<Font>("nb-a1-v1", record);
  family->AddFont(current);
  FontRepo::GetInstance()->Insert(family);
  FontRepo::GetInstance()->InsertFont(current);
  constexpr int kRounds = 200;
  int stale = 0;
  for (int round = 0; round < kRounds; ++round) {
    current->StoreSyncStatus(VLFontSyncStatus::kSyncing);
    earlier->StoreSyncStatus(VLFontSyncStatus::kSyncing);
    test::OnTwoThreadsAtOnce(
        [&](int thread) {
          if (thread == 0) return earlier->SetSyncStatus(VLFontSyncStatus::kNotSynced, true);
          current->SetSyncStatus(VLFontSyncStatus::kSynced, true);
        },
        1);
    stale += current->GetSyncStatus() != VLFontSyncStatus::kSynced;
  }
  FontRepo::DeleteInstance();
  EXPECT_EQ(stale, 0) << "of " << kRounds << " rounds";
}

/// Counts the times that the library says `Done_Initialized` while it serves no family: the Explore tab, which lists
/// them, would then say that none were found.
class VellocRefreshes : public LibraryTest {
 protected:
  VellocRefreshes() {
    // The library may call it until the client ends, after this part of the fixture is gone: the count is shared.
    params.statusCallback = [record = params.statusCallback, emptyWhenDone = emptyWhenDone](
                                void* data, VLStatusCode status, const VLError& error) {
      if (status == VLStatusCode::Done_Initialized && VLGetExploreFonts().GetNumFontFamilies() == 0) ++*emptyWhenDone;
      return record(data, status, error);
    };
  }

  const std::shared_ptr<std::atomic<int>> emptyWhenDone = std::make_shared<std::atomic<int>>(0);
};

// A refresh that comes while the catalogue of the one before is being published starts over, and its status says
// `Done_Initialized` only once the families of its own start are in place: the Explore tab, which lists them, must
// not say that none were found while they load.
TEST_F(VellocRefreshes, ARefreshWhileTheCatalogueIsPublishedIsDoneOnlyOnceTheFamiliesAreInPlace) {
  struct Hold {
    std::atomic<bool> armed = false;
    std::atomic<bool> held = false;
    std::atomic<bool> released = false;
  };
  const auto hold = std::make_shared<Hold>();
  // The first refresh's publication is held in its announcement of the new set.
  params.fontSetCallback = [hold](void*, const VLFontSet& set) {
    if (set.IsEmpty() || !hold->armed.exchange(false)) return true;
    hold->held = true;
    EXPECT_TRUE(Eventually([&] { return hold->released.load(); }));
    return true;
  };
  StartAndSettle();
  hold->armed = true;
  VLRefresh("second");
  ASSERT_TRUE(Eventually([&] { return hold->held.load(); }));
  VLRefresh("third");
  hold->released = true;
  EXPECT_TRUE(Eventually(
      [] { return GetVlStatus() == VLStatusCode::Done_Initialized && VLGetExploreFonts().GetNumFontFamilies() == 3; }));
  EXPECT_EQ(*emptyWhenDone, 0) << "times the library was done with no families";
}

// A refresh that comes before the first catalogue has been read, which the service answers with "not modified" to the
// stored copy, is done only once the families of that copy are in place: until then there are none to serve.
TEST_F(VellocRefreshes, ARefreshBeforeTheStoredCatalogueIsReadIsDoneOnlyOnceItsFamiliesAreInPlace) {
  Start();
  Terminate();
  service->Hold(RequestKind::kCatalog);
  const std::size_t asked = Count(RequestKind::kCatalog);
  Initialize();
  AwaitRequests(RequestKind::kCatalog, asked + 1);
  VLRefresh("second");
  service->Release(RequestKind::kCatalog);
  EXPECT_TRUE(Eventually(
      [] { return GetVlStatus() == VLStatusCode::Done_Initialized && VLGetExploreFonts().GetNumFontFamilies() == 3; }));
  EXPECT_EQ(*emptyWhenDone, 0) << "times the library was done with no families";
}

using VellocPurges = LibraryTest;

// A purge that a refresh or the termination drops before the loop runs it still answers, once, so that no caller
// waits for it for good.
TEST_F(VellocPurges, APurgeThatIsDroppedBeforeItRunsIsAnsweredOnce) {
  for (const bool terminated : {false, true}) {
    SCOPED_TRACE(terminated ? "the termination" : "a refresh");
    StartAndSettle();
    // The loop is held in a task while the purge waits behind it: a paused loop would still take one more event
    // when its pass came at the wrong moment. The task lets go once the refresh has dropped the purge, or once the
    // termination has told the loop to stop: taking the loop's lock then waits until the stop is set.
    struct Hold {
      std::atomic<bool> entered = false;
      std::atomic<bool> released = false;
    };
    const auto hold = std::make_shared<Hold>();
    TaskExecution({[hold] {
      hold->entered = true;
      while (!hold->released && !IsVLBackgroundTerminated()) std::this_thread::sleep_for(1ms);
      SetLoopGateOpen(true);
    }});
    ASSERT_TRUE(Eventually([&] { return hold->entered.load(); }));
    const auto purged = std::make_shared<Journal<std::pair<bool, VLError>>>();
    VLPurgeCacheTask(VLPurgeKind::kMemory, [purged](void*, bool success, const VLError& error) {
      return purged->Add({success, error}), true;
    });
    if (terminated) {
      Terminate();
    } else {
      VLRefresh("fresh-token");
      hold->released = true;
      AwaitLoop();
    }
    const auto answers = purged->Await(1);
    ASSERT_THAT(answers, SizeIs(1));
    EXPECT_FALSE(answers[0].first);
    EXPECT_EQ(answers[0].second.code, VLErrorCode::Error_RetryLater);
    Terminate();
  }
}

}  // namespace
}  // namespace vl
