#include "catalogue/all_fonts_catalog.h"
#include "catalogue/catalog_store.h"
#include "catalogue/configuration.h"
#include "catalogue/favorites.h"
#include "catalogue/font_caches.h"
#include "catalogue/font_downloader.h"
#include "catalogue/font_manager.h"
#include "catalogue/font_repo.h"
#include "catalogue/font_sync.h"
#include "fixtures.h"
#include "mirrant/sync_service.h"

namespace vl {
namespace {

using VellocCatalogueThreads = LibraryTest;

// Each of these waits for the event loop, so a few rounds are enough: what the sanitizer needs is two calls at once.
constexpr int kRounds = 5;

// The parts of a running library that its threads share: each call is made on two threads at once, and each answers
// what it would answer on one.
TEST_F(VellocCatalogueThreads, TheStoreTheCachesAndTheDownloaderTakeCallsFromTwoThreadsAtOnce) {
  StartAndSettle();
  const auto manager = FontManager::GetInstance();
  CatalogStore& store = manager->Catalogs();
  FontCaches& caches = manager->Caches();
  FontDownloader& downloader = manager->Downloader();
  const auto config = manager->Config();
  CacheManager* const cloudFonts = caches.CloudFonts();
  ASSERT_TRUE(cloudFonts);
  const std::string stored = store.ReadStoredCatalog().gzip;
  ASSERT_FALSE(stored.empty());
  std::atomic<int> purged = 0;
  std::atomic<bool> everythingPurged = false;
  std::atomic<bool> displayFontsPurged = false;

  const struct {
    const char* what;
    std::function<void(int)> call;
  } cases[] = {
      {"the stored catalogue",
       [&](int) {
         EXPECT_FALSE(store.ConstructCatalogDir(config->SchemaVersion(), config->Locale()));
         EXPECT_EQ(store.GetCatalogFilePath(), catalogFile);
         EXPECT_GT(store.GetCatalogMetadataSize(), 0U);
         EXPECT_TRUE(store.JsonDownloadLock());
         store.ReleaseJsonLock();
         store.SetJsonRetryCount(CatalogStore::kRetries);
         // A read while the other thread writes waits for the writer, and finds the whole copy.
         EXPECT_EQ(store.ReadStoredCatalog().gzip, stored);
         store.SaveJsonToDisk({.gzip = stored});
       }},
      {"the caches",
       [&](int) {
         EXPECT_FALSE(caches.CreateIfMissing(*config));
         EXPECT_EQ(caches.CloudFonts(), cloudFonts);
         EXPECT_EQ(caches.InUse(), cloudFonts);
         EXPECT_FALSE(caches.UsedFonts());
         caches.ReserveForMetadata(*cloudFonts, store.GetCatalogMetadataSize());
         caches.PurgeCache(VLPurgeKind::kMemory, [&](void*, bool success, const VLError&) {
           EXPECT_TRUE(success);
           return ++purged, true;
         });
       }},
      {"the downloader",
       [&](int thread) {
         EXPECT_TRUE(downloader.IsDownloadAllowed());
         // The regular fonts, which are no display fonts, of the first two families.
         const FontPtr font = FontRepo::GetInstance()->GetFont(".a" + std::to_string(2 + 2 * thread));
         ASSERT_TRUE(font);
         downloader.Fetch(font, RecordInto(answers), VLFontOperationMode::kFetch, VLTaskPriority::kNormal);
         downloader.IncrementalDownloadDisplayFonts(1);
       }},
      {"one font that two callers ask for at once",
       [&](int) {
         // Each caller hears once, also when the other's request is scheduled already.
         downloader.ScheduleFontDownloadTask(
             {.font = FontRepo::GetInstance()->GetFont(".a6"), .callbacks = {RecordInto(answers)}});
       }},
      {"the display fonts from the first family again",
       [&](int) {
         downloader.RewindDisplayFonts(manager->Lock());
         downloader.IncrementalDownloadDisplayFonts(3);
       }},
      {"the end of the display fonts while they are fetched anew and a font is downloaded again",
       [&](int thread) {
         if (thread == 0) {
           caches.PurgeCache(VLPurgeKind::kMemoryAndDisk, [&](void*, bool success, const VLError&) {
             EXPECT_TRUE(success);
             return everythingPurged = true;
           });
           EXPECT_TRUE(Eventually([&] { return everythingPurged.exchange(false); }));
           downloader.RewindDisplayFonts(manager->Lock());
           displayFontsPurged = true;
           downloader.IncrementalDownloadDisplayFonts(3);
           downloader.Fetch(FontRepo::GetInstance()->GetFont(".a2"), RecordInto(answers),
                            VLFontOperationMode::kDownload, VLTaskPriority::kNormal);
         } else {
           // The stop comes while the first thread asks for the display fonts that are gone now.
           while (!displayFontsPurged) std::this_thread::yield();
         }
         downloader.SetDownloadStopped();
         EXPECT_FALSE(downloader.IsDownloadAllowed());
       }},
  };
  for (const auto& [what, call] : cases) {
    SCOPED_TRACE(what);
    test::OnTwoThreadsAtOnce(call, kRounds);
  }
  EXPECT_EQ(store.ReadStoredCatalog().gzip, stored);
  EXPECT_TRUE(Eventually([&] { return purged == 2 * kRounds; })) << purged;
  // Every request is answered once, with the font: a stop ends the display fonts, not what a caller asks for.
  const auto fetched = answers.Await(5 * kRounds);
  AwaitLoop();
  EXPECT_THAT(answers.All(), SizeIs(5 * kRounds));
  for (const FontEvent& event : fetched) {
    EXPECT_THAT(event.id, testing::AnyOf("nb-a2-v1", "nb-a4-v1", "nb-a6-v1"));
    EXPECT_EQ(event.status, VLFontDictStatus::kAdded) << event.error.text;
  }
}

// Each thread marks and syncs families of its own, while both ask for the favourites and settle the synced fonts.
TEST_F(VellocCatalogueThreads, FavouritesAndSyncsGoOutFromTwoThreadsAtOnce) {
  constexpr int kFamilies = 2 * kRounds;
  service->SetFonts(Fonts(kFamilies, 1));
  mirrant::SyncService sync{*service, params.userID};
  StartAndSettle();
  const auto manager = FontManager::GetInstance();
  const auto repo = FontRepo::GetInstance();
  std::atomic<int> round = 0;

  test::OnTwoThreadsAtOnce(
      [&](int thread) {
        const FontFamilyPtr family = repo->GetFamily("Family " + std::to_string(1 + round++));
        ASSERT_TRUE(family);
        family->SetFavorite(true);
        SendFavorite(*manager, *family, true);
        GetFavoriteFamilies(*manager);
        // As a client's request does: the status waits first.
        if (thread == 0) {
          family->SetSyncStatus(VLFamilySyncStatus::kSyncing);
          SyncFamily(*manager, family, true);
        } else {
          family->GetFontAt(0)->SetSyncStatus(VLFontSyncStatus::kSyncing, /*updateFamily=*/true);
          SyncFont(*manager, family->GetFontAt(0), true);
        }
        UpdateFontSyncStatus(family->GetFontAt(0)->GetKey(), true);
        UpdateSyncedFonts();
      },
      kRounds);
  EXPECT_TRUE(Eventually([&] { return service->Favorites(params.userID).size() == kFamilies; }));
  EXPECT_TRUE(Eventually([&] {
    const auto families = repo->GetFamilies();
    return std::ranges::all_of(families, [](const FontFamilyPtr& family) {
      return family->GetSyncStatus() == VLFamilySyncStatus::kSynced && family->IsFavorite();
    });
  }));

  // An undone request puts the status back, whichever thread undoes it.
  const FontFamilyPtr first = repo->GetFamily("Family 1");
  test::OnTwoThreadsAtOnce([&](int) { UndoFamilySync(*first, /*sync=*/true); });
  EXPECT_EQ(first->GetSyncStatus(), VLFamilySyncStatus::kNotSynced);
}

// The budget of retries is spent once between the threads, and giving up is told once.
TEST_F(VellocCatalogueThreads, RetriesAreCountedAndGivingUpIsToldOnceFromTwoThreadsAtOnce) {
  StartAndSettle();
  service->Hold(RequestKind::kCatalog);
  CatalogStore& store = FontManager::GetInstance()->Catalogs();
  for (int round = 0; round < kRounds; ++round) {
    store.SetJsonRetryCount(CatalogStore::kRetries);
    std::atomic<int> retries = 0;
    test::OnTwoThreadsAtOnce(
        [&](int thread) {
          for (int retry = 0; retry < 2; ++retry) {
            retries += store.RetryCatalog(thread == 0 ? CatalogStore::StoredCopy::kRemove
                                                      : CatalogStore::StoredCopy::kSetAside);
          }
          store.UpdateCacheMetadata("entitlement " + std::to_string(round));
        },
        /*rounds=*/1);
    EXPECT_EQ(retries, CatalogStore::kRetries) << "round " << round;
    EXPECT_FALSE(os::Exists(catalogFile));
    EXPECT_GT(store.GetCatalogMetadataSize(), 0U);  // The record of the entitlement.
  }
  // Each retry has asked once more, and two requests at once both go out.
  const std::size_t asked = 1 + CatalogStore::kRetries * kRounds;
  AwaitRequests(RequestKind::kCatalog, asked);
  test::OnTwoThreadsAtOnce([&](int thread) { EXPECT_TRUE(store.GetCatalog(/*force=*/thread == 0)); }, /*rounds=*/1);
  AwaitRequests(RequestKind::kCatalog, asked + 2);
  EXPECT_EQ(Count(RequestKind::kCatalog), asked + 2);
  test::OnTwoThreadsAtOnce([&](int) { store.GiveUp("given up"); }, /*rounds=*/1);
  AwaitLoop();
  EXPECT_THAT(errors.Await(1), ElementsAre(VLError{VLErrorCode::Error_JsonParseError, "given up", true}));
}

class VellocUsedFontsThreads : public LibraryTest {
 protected:
  VellocUsedFontsThreads() {
    params.cacheModeBits = cache_mode::kUsedFonts;
    params.serviceString = "folvane";
    params.applicationVersion = "7";
  }
};

TEST_F(VellocUsedFontsThreads, TheStoredCatalogueIsTakenInFromTwoThreadsAtOnce) {
  Start();
  const auto manager = FontManager::GetInstance();
  test::OnTwoThreadsAtOnce([&](int) { ReceivedAllFontsInfo(*manager, ""); }, kRounds);
  AwaitStatus(VLStatusCode::Done_Initialized);
  EXPECT_THAT(errors.All(), IsEmpty());
  const auto [found, error] = Find({"Family2-Bold", "Family1-Regular"});
  ASSERT_THAT(found, SizeIs(2));
  EXPECT_EQ(found.at(0).second.GetNbID(), "nb-a4-v1");
  EXPECT_EQ(found.at(1).second.GetNbID(), "nb-a1-v1");
}

// The parts of one report are answered on the service client's threads at once; each accepted part leaves the file,
// and what was refused stays, whatever the order.
TEST_F(VellocUsedFontsThreads, ThePartsOfAReportAreAnsweredOnSeveralThreadsAtOnce) {
  const auto lines = UsedFontRecordLines;
  const std::string rolledOver = cacheFolder + ".m/.uf_1_0000000000000000";
  test::WriteFile(rolledOver, lines(0, 999));
  service->FailNextAbout(RequestKind::kFontUse, R"("document_id":"200")", ErrorKind::kUnreachable);
  service->FailNextAbout(RequestKind::kFontUse, R"("document_id":"800")", ErrorKind::kUnreachable);
  service->Hold(RequestKind::kFontUse);
  Start();
  os::AdvanceClocks(1s);
  AwaitRequests(RequestKind::kFontUse, 5);
  service->Release(RequestKind::kFontUse);
  EXPECT_TRUE(Eventually([&] {
    return os::Exists(rolledOver) && test::Contents(rolledOver) == lines(200, 399) + "\r\n" + lines(800, 999) &&
           LockFiles().empty();
  }));
}

using VellocRepoThreads = VellocTest;

// Two starts at once, each in the folder of the same user: one cache is made for it, which both then use.
TEST_F(VellocRepoThreads, TheCachesAreMadeFromTwoThreadsAtOnce) {
  FontManager manager;
  Configuration configs[2];
  for (int user = 0; user < 2; ++user) {
    configs[user].folders = CacheLayout(folder / ("user" + std::to_string(user) + "/"), cache_mode::kCloudFonts);
    ASSERT_TRUE(configs[user].folders.EnsureCacheDirsPresent());
  }
  for (int round = 0; round < 20; ++round) {
    const Configuration& config = configs[round % 2];
    CacheManager* made[2] = {};
    test::OnTwoThreadsAtOnce(
        [&](int thread) {
          // What a thread finds before is a cache of one of the folders, whatever the other thread does meanwhile.
          if (const CacheManager* before = manager.Caches().CloudFonts()) {
            EXPECT_THAT(before->Folder(), testing::AnyOf(configs[0].folders.cloudFonts, configs[1].folders.cloudFonts));
          }
          EXPECT_FALSE(manager.Caches().CreateIfMissing(config));
          made[thread] = manager.Caches().CloudFonts();
          ASSERT_TRUE(made[thread]);
          EXPECT_EQ(made[thread]->Folder(), config.folders.cloudFonts);
        },
        /*rounds=*/1);
    EXPECT_EQ(made[0], made[1]) << "round " << round;
  }
}

TEST_F(VellocRepoThreads, TheRepositoryIsMadeAndDroppedFromTwoThreadsAtOnce) {
  std::atomic<int> round = 0;
  test::OnTwoThreadsAtOnce([&](int thread) {
    const auto repo = FontRepo::GetInstance();
    ASSERT_TRUE(repo);
    // A repository that is dropped meanwhile stays whole for whoever holds it.
    const std::string own = std::to_string(round++);
    for (std::size_t inserted = 1; inserted <= 10; ++inserted) {
      const std::string name = "Family " + own + "-" + std::to_string(inserted);
      repo->Insert(std::make_shared<FontFamily>(FamilyRecord{.slug = "slug", .familyName = name}));
      EXPECT_TRUE(repo->GetFamily(name));
      EXPECT_GE(repo->GetFamilyCount(), inserted);
    }
    if (thread == 1) FontRepo::DeleteInstance();
    EXPECT_TRUE(FontRepo::GetInstance());
  });
  FontRepo::DeleteInstance();
  EXPECT_EQ(FontRepo::GetInstance()->GetFamilyCount(), 0U);
}

}  // namespace
}  // namespace vl
