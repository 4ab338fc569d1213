/*
 * Runs calls on the library's objects from two threads at once and checks what must hold whatever
 * the interleaving. Several tests keep a table of named cases, each a function of the thread
 * number, and hand them one after another to test::OnTwoThreadsAtOnce. Where an answer depends on
 * what the other thread has just done, the call is made but its result is not checked. The exact
 * totals at the end of a test count on 20 rounds per thread, unless a number of rounds is passed.
 * The library's status is shared by the whole process, so the loader and notifier tests put back
 * the status they found.
 */
#include "catalogue/client_notifier.h"
#include "catalogue/configuration.h"
#include "catalogue/featured_font_manager.h"
#include "catalogue/font.h"
#include "catalogue/font_caches.h"
#include "catalogue/font_family.h"
#include "catalogue/font_loader.h"
#include "catalogue/font_lookup.h"
#include "catalogue/font_manager.h"
#include "catalogue/font_repo.h"
#include "catalogue/font_set.h"
#include "fixtures.h"
#include "runtime/async_jobs.h"
#include "runtime/callback_registry.h"
#include "runtime/library_status.h"
#include "runtime/log.h"
#include "storage/cache_layout.h"
#include "storage/cache_manager.h"
#include "storage/engine_fonts.h"
#include "storage/file_lock.h"
#include "storage/fonts_used_tracker.h"
#include "storage/utils.h"

namespace vl {
namespace {

// The id doubles as the style name, so two fonts of one family differ in name as soon as their ids
// differ: "nb-a1-v1" gives "Family nb-a1-v1".
FontPtr NewFont(const std::string& id, const std::string& family = "Family") {
  return std::make_shared<Font>(id, FontRecord{.name = family + " " + id, .familyName = family, .styleName = id});
}

// Every family made here has the same slug, which is why a lookup of "slug" in a repository finds
// something as soon as one family is in it.
FontFamilyPtr NewFamily(const std::string& name, std::int32_t rank = 0) {
  return std::make_shared<FontFamily>(FamilyRecord{.slug = "slug", .familyName = name, .featuredRank = rank});
}

using VellocThreads = VellocTest;

// Each object of the model says "Any thread" in its header; here each of its calls runs on two threads at once.
TEST_F(VellocThreads, TheModelTakesCallsFromTwoThreadsAtOnce) {
  const auto repo = std::make_shared<FontRepo>();
  const FontFamilyPtr family = NewFamily("Family");
  const FontPtr font = NewFont("nb-a1-v1");
  family->AddFont(font);
  repo->Insert(family);
  repo->InsertFont(font);

  const struct {
    const char* what;
    std::function<void(int)> call;
  } cases[] = {
      {"the repository",
       [&](int thread) {
         // The name depends on the thread but not on the round, so later rounds insert a family
         // that the repository already knows by name.
         const std::string name = "Family " + std::to_string(thread);
         repo->Insert(NewFamily(name));
         repo->InsertFont(NewFont("nb-b" + std::to_string(thread) + "-v1", name));
         EXPECT_TRUE(repo->GetFamily(name));
         EXPECT_TRUE(repo->FindFont(".a1"));
         EXPECT_TRUE(repo->GetFont("a1"));
         EXPECT_FALSE(repo->GetFamiliesOfSlug("slug").empty());
         EXPECT_EQ(repo->GetFamilies().size(), repo->GetFamilyCount());
         EXPECT_TRUE(repo->GetFamilyAt(0));
         EXPECT_TRUE(repo->GetOrAddFont("nb-c" + std::to_string(thread) + "-v1", "Post", 10));
         repo->Reserve(8, 8);
       }},
      {"a family",
       [&](int thread) {
         family->AddFont(NewFont("nb-d" + std::to_string(thread) + "-v1"));
         // The font from the setup and the one this thread has just added make two, however far
         // the other thread has come.
         EXPECT_GE(family->GetNumFonts(), 2U);
         EXPECT_FALSE(family->Fonts().empty());
         EXPECT_TRUE(family->GetFontAt(0));
         EXPECT_TRUE(family->FindFont("nb-a1-v1"));
         // Both threads set the same font, so the value read back is certain even if the other
         // thread's call falls in between.
         family->SetDisplayFont(font);
         EXPECT_EQ(family->DisplayFont(), font);
         family->UpdateClassificationFlags();
         family->GetTags();
         family->TakeFavoriteRetry();
         family->SetFavorite(thread == 0);
         family->IsFavorite();
         family->SetFamilyIndex(thread);
         family->GetFamilyIndex();
         family->CopyWithoutFonts();
       }},
      {"a font",
       [&](int thread) {
         font->Describe({.name = "Family Bold", .familyName = "Family", .styleName = "Bold", .fileSize = 10});
         font->Rename("Family", thread == 0 ? "Bold" : "Heavy");
         // Both threads write the same family name, so it can be checked. The style is "Bold" or
         // "Heavy" depending on who wrote last, so the names below are only read.
         EXPECT_EQ(font->GetFamilyName(), "Family");
         font->GetFontName();
         font->GetStyleName();
         font->GetFontFileSize();
         font->SetFontIndex(thread);
         font->GetFontIndex();
         font->MarkAsDisplayFont();
         EXPECT_TRUE(font->IsDisplayFont());
         font->SetDownloadScheduled(thread == 0);
         font->ResetRetryCount();
         font->SpendRetry();
         font->GetRetryCount();
         font->StoreSyncStatus(VLFontSyncStatus::kNotSynced);
         font->GetSyncStatus();
         font->SetFontFilePath("/nowhere/" + std::to_string(thread));
         font->GetFontFilePath();
         font->IsReady();
         font->GetTags();
         font->SetTraits({"nb-s" + std::to_string(thread) + "-v1"}, {}, thread == 0, false);
         font->SetValid(thread == 0);
         font->SetDirty();
         EXPECT_TRUE(font->IsDirty());
         font->SetSyncStatus(VLFontSyncStatus::kSyncing, false);
         font->IsWaitingForSync();
         // The lock comes back as a shared pointer, so one that was just handed out stays valid
         // when the other thread calls DestroyFileLock.
         EXPECT_TRUE(font->GetFileLock(folder / "font.lock"));
         font->DestroyFileLock();
       }},
  };
  for (const auto& [what, call] : cases) {
    SCOPED_TRACE(what);
    test::OnTwoThreadsAtOnce(call);
  }
  // "Family" from the setup plus "Family 0" and "Family 1". Inserting a name again in later rounds
  // must not add to the count.
  EXPECT_EQ(repo->GetFamilyCount(), 3U);
  // The ids repeat from round to round, so the 41 also shows that a family takes a new font object
  // whose id it already holds.
  EXPECT_EQ(family->GetNumFonts(), 1U + 2 * 20);  // One font of each thread in each round.
}

// Two downloads of one font that start at once must share its lock: with one each, the lock that is kept may be the
// one that did not get the file, and other processes would then not hear of the download.
TEST_F(VellocThreads, TwoThreadsThatAskAFontForItsLockAtOnceGetTheSameLock) {
  // The race exists only while a font has no lock yet, so each round takes a fresh font and lets
  // each thread ask once.
  for (int round = 0; round < 200; ++round) {
    const FontPtr font = NewFont("nb-a1-v1");
    std::shared_ptr<FileLock> locks[2];
    test::OnTwoThreadsAtOnce([&](int thread) { locks[thread] = font->GetFileLock(folder / "font.lock"); }, 1);
    ASSERT_TRUE(locks[0]);
    ASSERT_EQ(locks[0], locks[1]) << "in round " << round;
    // Once a font has a lock it keeps it: a later call returns the same object even when it passes
    // another path.
    EXPECT_EQ(font->GetFileLock(folder / "other.lock"), locks[0]);
  }
}

// Covers services that several parts of the library share. The cases check little, because the
// status, the last error and the "shared" store can be changed by the other thread between any two
// lines.
TEST_F(VellocThreads, TheServicesOfTheLibraryTakeCallsFromTwoThreadsAtOnce) {
  const auto repo = std::make_shared<FontRepo>();
  // The rank is also the name, so the families are called "1" to "8" and can be fetched by number.
  for (int rank = 1; rank <= 8; ++rank) repo->Insert(NewFamily(std::to_string(rank), rank));
  FeaturedFontManager featured;
  CallbackRegistry<VLStatusCallback> callbacks;
  std::atomic<int> called = 0;
  const auto stores = std::make_shared<MemDataStoreMap>();
  const auto bytes = std::make_shared<const std::string>(4096, 'x');

  const struct {
    const char* what;
    std::function<void(int)> call;
  } cases[] = {
      {"the featured families",
       [&](int thread) {
         featured.InitWithFontRepo(repo);
         // Thread 0 works on family "8" and thread 1 on family "7", so the two change the featured
         // list through different families.
         featured.FamilySynced(repo->GetFamily(std::to_string(8 - thread)));
         EXPECT_LE(featured.GetFeaturedFonts().size(), 5U);
         featured.FamilyUnsynced(repo->GetFamily(std::to_string(8 - thread)));
       }},
      {"a registry of callbacks",
       [&](int thread) {
         const std::string client = std::to_string(thread);
         // The comma expression counts the call and then returns true. The counter is atomic
         // because callbacks may run on both threads.
         callbacks.Register(client, [&](void*, const VLStatusCode&, const VLError&) { return ++called, true; });
         callbacks.Invoke(VLStatusCode::Working_Initializing, VLError{});
         callbacks.IsEmpty();
         callbacks.Remove(client);
       }},
      {"the status and the last error",
       [&](int thread) {
         ReportError({VLErrorCode::Error_Unknown, "reported " + std::to_string(thread), false});
         SetVlError({VLErrorCode::Error_Unknown, "set", false});
         GetVlError();
         GetFatalError();
         HasFailedFatally();
         RefusesRequests("Test", "caller");
         SetVlStatus(VLStatusCode::Done_Initialized);
         SetVlStatusWhen(VLStatusCode::Working_Initialized, [&] { return thread == 0; });
         PauseVlStatus();
         ResumeVlStatus();
         TimeSinceStatusChange();
         GetVlStatus();
       }},
      {"the stores of font bytes",
       [&](int thread) {
         const std::string key = "key" + std::to_string(thread);
         MemDataStore store(stores, key, bytes);
         // Both threads use this key, while the store above has a key of its own per thread. The
         // shared one can therefore lose its entry at any moment.
         MemDataStore shared(stores, "shared", bytes);
         for (MemDataStore* lender : {&store, &shared}) {
           // The braces leave release null, so the check below also works for a block that got no
           // bytes because the other thread had removed the shared entry.
           ZUTBlock block{};
           lender->GetBlock(block, 0);
           if (block.release) block.release(block.owner);
         }
         EXPECT_TRUE(store.IsValid());
         stores->RemoveFromMemDataStoreMap("shared");
         // Either thread can remove the shared key or enter it again, so the answer is not
         // predictable and only the call matters.
         shared.IsValid();
       }},
      {"the log",
       [&](int thread) {
         VL_LOG_AS("Test", VL_ERROR, "a line from thread ", thread);
         IsLogLevelEnabled(VL_INFO);
       }},
  };
  InitLogger(VL_TRACE, folder.Path());
  for (const auto& [what, call] : cases) {
    SCOPED_TRACE(what);
    test::OnTwoThreadsAtOnce(call);
  }
  // An Invoke may or may not reach the other thread's callback, so the total varies from run to
  // run and only a lower bound can be checked.
  EXPECT_GT(called, 0);
}

// Ignores what the cache announces, for a test that looks only at the results of the calls.
class SilentListener : public CacheListener {
  void OnFontRemoved(const std::string&) override {}
  void OnFileDeleted(const std::string&) override {}
  void OnNoRoomInMemory(const std::string&) override {}
};

TEST_F(VellocThreads, TheCacheTheFileHelpersAndTheJobsTakeCallsFromTwoThreadsAtOnce) {
  const auto bytes = std::make_shared<const std::string>(test::Contents(test::kCffFontFile));
  SilentListener listener;
  // There is room for three fonts on each level and the two threads use two ids, so no eviction
  // can make the checks on Fetch and FindInDiskCache fail.
  CacheManager cache({CacheManager::Kind::kCloudFonts, 3 * bytes->size(), 3 * bytes->size(), 10, folder / "cache/",
                      folder / "cache/.f/"},
                     listener);
  std::atomic<int> jobs = 0;
  const SerialJobs serial;

  const struct {
    const char* what;
    std::function<void(int)> call;
  } cases[] = {
      {"the font cache",
       [&](int thread) {
         const std::string id = "nb-a" + std::to_string(thread) + "-v1";
         EXPECT_TRUE(cache.Insert(id, cache.CreateFont(id, bytes), *bytes, true, CacheManager::Levels::kMemoryAndDisk));
         EXPECT_TRUE(cache.Fetch(id));
         cache.Touch(id);
         EXPECT_TRUE(cache.FindInDiskCache(id));
         // Not checked, since the other thread may have just cleared the memory level.
         cache.FindInMemCache(id);
         cache.GetFontFileSize(id);
         cache.GetNumberOfFonts();
         cache.RemoveFromMemCache(id);
         // The font has just left memory, so this Fetch has to bring it back from the disk.
         EXPECT_TRUE(cache.Fetch(id));
         cache.Erase(id, "." + std::to_string(thread), CacheManager::Levels::kMemoryAndDisk);
         // Only memory is cleared: the other thread's font must stay on disk, or its Fetch would
         // fail.
         if (thread == 1) cache.Clear(VLPurgeKind::kMemory);
       }},
      {"the file helpers",
       [&](int thread) {
         const std::string file = folder / ("helpers/" + std::to_string(thread));
         // A false result means success, also when the folder is already there from the other
         // thread or an earlier round.
         EXPECT_FALSE(utils::CreateSubDirectories(folder / "helpers/deeper"));
         test::WriteFile(file, "bytes");
         EXPECT_TRUE(utils::FileExists(file));
         EXPECT_EQ(utils::GetFileSize(file), 5U);
         utils::FetchFilesInDirectory(folder / "helpers");
         EXPECT_TRUE(utils::RenameFile(file, file + ".renamed"));
         EXPECT_TRUE(utils::RemoveFile(file + ".renamed"));
         // Eight is a number of bytes, and each byte becomes two hex digits.
         EXPECT_EQ(utils::GenerateRandomHexString(8).size(), 16U);
         EXPECT_EQ(utils::GetFontKey("nb-a1-v1"), ".a1");
       }},
      {"the jobs",
       [&](int) {
         StartAsyncJob([&] { ++jobs; });
         serial.Start([&] { ++jobs; });
         WaitForAsyncJobs();
       }},
  };
  for (const auto& [what, call] : cases) {
    SCOPED_TRACE(what);
    test::OnTwoThreadsAtOnce(call);
  }
  // The jobs count in a local variable, so none may still be running when the total is read or
  // when the test returns.
  WaitForAsyncJobs();
  // Two jobs per call, two threads and 20 rounds make 80.
  EXPECT_EQ(jobs, 4 * 20);
}

// Two threads end downloads at once: each answer is sent once, whether it waited for a restart or was stored while
// the library was paused.
TEST_F(VellocThreads, TheFontLoaderTakesTheEndsOfDownloadsFromTwoThreadsAtOnce) {
  FontManager manager;
  Configuration config;
  config.folders = CacheLayout(folder / "cache/", cache_mode::kCloudFonts);
  // The folders have to exist before the caches are created from this configuration.
  ASSERT_TRUE(config.folders.EnsureCacheDirsPresent());
  ASSERT_FALSE(manager.Caches().CreateIfMissing(config));
  FontLoader& loader = manager.Loader();
  const std::string bytes = test::Contents(test::kCffFontFile);
  std::atomic<int> cancelled = 0;
  std::atomic<int> added = 0;
  const VLFontCallback count = [&](void*, int, VLFont, const VLError&, const VLFontDictStatus& status) {
    // Any status other than kAdded counts as cancelled, so a font that failed to be stored would
    // upset both totals instead of going unnoticed.
    ++(status == VLFontDictStatus::kAdded ? added : cancelled);
    return true;
  };
  constexpr int kRestarts = 50;
  std::atomic<int> fonts = 0;
  // The atomic counter gives each request an id of its own, whichever thread makes it, so no two
  // answers can be merged as the same font.
  const auto newFont = [&] { return NewFont("nb-f" + std::to_string(fonts++) + "-v1"); };

  {
    SCOPED_TRACE("the cancellations held over a restart");
    // Each thread restarts many times, so that one holds while the other releases.
    test::OnTwoThreadsAtOnce([&](int) {
      for (int restart = 0; restart < kRestarts; ++restart) {
        loader.HoldCancellations();
        // Sent between hold and release, so it may be held here and released by the other thread.
        // It must be neither lost nor sent by both.
        loader.SendCancelled({.font = newFont(), .callbacks = {count}});
        loader.ReleaseCancellations();
      }
    });
  }
  {
    SCOPED_TRACE("the files stored while paused");
    // Answers wait while paused, so the cancellations above were sent first.
    const VLStatusCode before = GetVlStatus();
    SetVlStatus(VLStatusCode::Paused);
    test::OnTwoThreadsAtOnce([&](int) { loader.ReceivedFontFile({.font = newFont(), .callbacks = {count}}, bytes); });
    // The status goes back before the stored fonts are handled, because answers wait for as long
    // as the library is paused.
    SetVlStatus(before);
    loader.HandleSilentlyInsertedFonts();
  }
  // Two threads, 20 rounds and 50 restarts make 2000 cancellations. One too few is a lost answer,
  // one too many an answer sent twice.
  EXPECT_EQ(cancelled, 2 * 20 * kRestarts);
  EXPECT_EQ(added, 2 * 20);
}

// Checks the notifier in two ways: with clients that register and leave while updates go out, and
// with answers that are held back during a pause and then released by two threads together.
TEST_F(VellocThreads, TheNotifierTakesCallsFromTwoThreadsAtOnce) {
  ClientNotifier notifier;
  std::atomic<int> told = 0;
  const VLFontCallback count = [&](void*, int, VLFont, const VLError&, const VLFontDictStatus&) {
    return ++told, true;
  };
  const InitParams params{.fontSetCallback = [&](void*, VLFontSet) { return ++told, true; },
                          .familyCallback = [&](void*, int, VLFontFamily, const VLError&) { return ++told, true; },
                          .fontCallback = count};
  const FontFamilyPtr family = NewFamily("Family");
  {
    SCOPED_TRACE("clients that come and go");
    test::OnTwoThreadsAtOnce([&](int thread) {
      const std::string client = "client " + std::to_string(thread);
      notifier.Register(client, params);
      notifier.SendFontSetUpdateCallBack(VLFontSet());
      notifier.SendFontFamilyUpdateCallBack(family, {});
      notifier.SendFontStyleUpdateCallBack({}, NewFont("nb-a" + std::to_string(thread) + "-v1"), {},
                                           VLFontDictStatus::kAdded);
      notifier.Remove(client);
    });
    // Each call sends three updates while its own client is registered, which makes at least 120.
    // It can be more, since a client also hears the other thread's updates while both are
    // registered.
    EXPECT_GE(told, 3 * 2 * 20);
  }
  {
    SCOPED_TRACE("answers that wait for a resume");
    // The clients above used the same counter, so it starts again from zero for the exact checks
    // below.
    told = 0;
    const VLStatusCode before = GetVlStatus();
    SetVlStatus(VLStatusCode::Paused);
    std::atomic<int> fonts = 0;
    test::OnTwoThreadsAtOnce([&](int) {
      notifier.SendFontRequestCallBacks({count}, NewFont("nb-b" + std::to_string(fonts++) + "-v1"), {},
                                        VLFontDictStatus::kAdded);
    });
    EXPECT_EQ(told, 0);
    SetVlStatus(before);
    // Both threads try to hand out the same 40 waiting answers, once each. If they did not share
    // the queue properly, an answer would be told twice and the total would exceed 40.
    test::OnTwoThreadsAtOnce([&](int) { notifier.HandleSilentlyDeferredFontCallbacks(); }, 1);
    EXPECT_EQ(told, 2 * 20);
  }
}

TEST_F(VellocThreads, TheRecordsOfUsedFontsAndTheFontSetTakeCallsFromTwoThreadsAtOnce) {
  // Hides the fixture's member of the same name, hence this->. The slash at the end is needed
  // because file names are appended to it directly further down.
  const std::string folder = this->folder / "records/";
  const auto tracker =
      std::make_shared<FontsUsedTracker>(std::make_shared<ServiceLink>(plexar::nimbra::ClientSettings{}), folder);
  constexpr int kUses = 10;
  std::vector<FontFamilyPtr> families;
  for (const char* name : {"b", "A", "c", "B"}) families.push_back(NewFamily(name));
  const auto set = FontSet::SortFamilies(families, {});
  // Taken once before the threads start, so the threads are compared with a count from a quiet
  // moment rather than with a fixed number.
  const std::uint64_t filtered = set->Filter({}).GetNumFontFamilies();

  const struct {
    const char* what;
    std::function<void(int)> call;
  } cases[] = {
      {"the records of used fonts",
       [&](int thread) {
         for (int use = 0; use < kUses; ++use) {
           tracker->MarkFontUsed("nb-a" + std::to_string(use) + "-v1", VLFontUseOperation::kApply,
                                 {.id = "app", .version = "1"}, "document " + std::to_string(thread));
         }
         // Each call flushes after its last record, so nothing is left in memory when the files
         // are counted, and one thread flushes while the other is still marking.
         tracker->FlushUsedFontsFile();
       }},
      {"the font set",
       [&](int) {
         EXPECT_EQ(FontSet::SortFamilies(families, {})->GetNumFontFamilies(), 4U);
         // The families went in as "b", "A", "c", "B", so finding "A" first shows that the set is
         // sorted.
         EXPECT_EQ(set->GetNthFontFamily(0).GetFamilyName(), "A");
         EXPECT_EQ(set->Filter({}).GetNumFontFamilies(), filtered);
         set->FeaturedFonts();
       }},
  };
  ASSERT_FALSE(os::CreateDirectories(folder));
  for (const auto& [what, call] : cases) {
    SCOPED_TRACE(what);
    test::OnTwoThreadsAtOnce(call);
  }
  // Every record is kept, in the file or in one that was set aside for a report, each whole on a line of its own.
  std::size_t records = 0;
  for (const std::string& name : NamesIn(folder)) {
    SCOPED_TRACE(name);
    // The pattern allows no inner braces, so two records run together on one line would not match.
    // The carriage return is optional because the last line may end without one.
    records += CountWholeLines(test::Contents(folder + name), "\\{[^{}]*\"sync_font_id\"[^{}]*\\}\r?");
  }
  // Two threads, 20 rounds and 10 uses make 400. The ids repeat in each round, so this also shows
  // that repeated uses are not merged.
  EXPECT_EQ(records, 2 * 20 * kUses);
}

TEST_F(VellocThreads, TheLookupOfFontsByNameTakesCallsFromTwoThreadsAtOnce) {
  FontManager manager;
  FontLookup& lookup = manager.Lookup();
  const FontPtr shared = NewFont("nb-a0-v1");
  constexpr int kNames = 20;
  std::atomic<int> round = 0;
  test::OnTwoThreadsAtOnce([&](int thread) {
    // Each call draws a number of its own from 0 to 39, so its names and ids never meet those of
    // another call and AddFont must return the very font it was given.
    const std::string own = std::to_string(round++);
    lookup.Reserve(kNames);
    for (int name = 0; name < kNames; ++name) {
      const std::string postScriptName = "Own" + own + "-" + std::to_string(name);
      const FontPtr font = NewFont("nb-b" + own + "x" + std::to_string(name) + "-v1");
      EXPECT_EQ(lookup.AddFont(postScriptName, font), font);
      EXPECT_EQ(lookup.GetFontFromUseFontsRepo(postScriptName), font);
      // The first font of a name keeps it, whichever thread came first.
      const FontPtr first = lookup.AddFont("Shared-Regular", thread == 0 ? shared : font);
      // Offering another font for a name that is taken returns the font that holds it and leaves
      // it in place.
      EXPECT_EQ(lookup.AddFont("Shared-Regular", font), first);
      lookup.AddVariationPrefix("Own" + own, postScriptName);
      lookup.AddVariationPrefix("Shared", "Shared-Regular");
      // No font was added as "Shared-Bold". The prefix "Shared" leads to "Shared-Regular", whose
      // font is returned instead.
      EXPECT_EQ(lookup.GetVariableFont("Shared-Bold"), first);
      // Several names were entered for this prefix, so the test asks only that some font is found,
      // not which one.
      EXPECT_TRUE(lookup.GetVariableFont("Own" + own + "-Bold"));
      lookup.GetFontFromNbInfoMap(".b" + own);
    }
  });
  // One shared name and 800 own names make 801. Names are counted, not font objects: the font
  // under the shared name may also stand under an own name, and the total is the same.
  EXPECT_EQ(lookup.CountFonts(), 1U + 2 * 20 * kNames);
  lookup.Clear();
  EXPECT_EQ(lookup.CountFonts(), 0U);
}

}  // namespace
}  // namespace vl
