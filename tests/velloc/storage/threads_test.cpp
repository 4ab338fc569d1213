#include "fixtures.h"
#include "runtime/log.h"
#include "storage/cache_manager.h"
#include "storage/engine_fonts.h"
#include "storage/file_lock.h"
#include "storage/fonts_used_tracker.h"
#include "storage/utils.h"

namespace vl {
namespace {

class SilentListener : public CacheListener {
  void OnFontRemoved(const std::string&) override {}
  void OnFileDeleted(const std::string&) override {}
  void OnNoRoomInMemory(const std::string&) override {}
};

using VellocStorageThreads = VellocTest;

// The downloads in progress, which no lock of the cache guards, and the files that another process stores or deletes.
TEST_F(VellocStorageThreads, TheCacheCountsDownloadsAndLearnsOfFilesFromTwoThreadsAtOnce) {
  const auto bytes = std::make_shared<const std::string>(test::Contents(test::kCffFontFile));
  SilentListener listener;
  const std::string fonts = folder / "cache/.f/";
  CacheManager cache(
      {CacheManager::Kind::kCloudFonts, 4 * bytes->size(), 4 * bytes->size(), 100, folder / "cache/", fonts}, listener);
  constexpr int kDownloads = 10;
  std::atomic<int> round = 0;

  const struct {
    const char* what;
    std::function<void(int)> call;
  } cases[] = {
      {"the downloads in progress",
       [&](int) {
         const std::string own = std::to_string(round++);
         for (int download = 0; download < kDownloads; ++download) {
           cache.InsertFontCount(".d" + own + "-" + std::to_string(download) + ".dtmp");
         }
         // This thread's downloads count until they end, whatever the other thread does meanwhile.
         EXPECT_GE(cache.GetNumberOfFonts(), std::size_t{kDownloads});
         for (int download = 0; download < kDownloads; ++download) {
           cache.RemoveFontCount(".d" + own + "-" + std::to_string(download) + ".dtmp");
         }
       }},
      {"the files that another process stores and deletes",
       [&](int thread) {
         const std::string key = ".f" + std::to_string(thread);
         test::WriteFile(fonts + key, *bytes);
         EXPECT_TRUE(cache.InsertFile(key, bytes->size(), /*force=*/true));
         EXPECT_EQ(cache.GetFontFileSize("nb-f" + std::to_string(thread) + "-v1"), bytes->size());
         EXPECT_TRUE(cache.HasSpaceFor(bytes->size()));
         EXPECT_GE(cache.GetNumberOfFonts(), 1U);
         cache.AdaptCapacity(1, -1);
         cache.AdaptCapacity(-1, 1);
         EXPECT_FALSE(cache.EraseIfMissing("nb-f" + std::to_string(thread) + "-v1"));  // Its file is there.
         ASSERT_TRUE(utils::RemoveFile(fonts + key));
         EXPECT_TRUE(cache.EraseIfMissing("nb-f" + std::to_string(thread) + "-v1"));
         EXPECT_FALSE(cache.FindInDiskCache("nb-f" + std::to_string(thread) + "-v1"));
       }},
  };
  for (const auto& [what, call] : cases) {
    SCOPED_TRACE(what);
    test::OnTwoThreadsAtOnce(call);
    EXPECT_EQ(cache.GetNumberOfFonts(), 0U);
  }
}

// The cache gives a font's bytes back while the engine still reads them on another thread: each block handed out
// stays whole, and the store is invalid from then on.
TEST_F(VellocStorageThreads, BytesGivenBackWhileTheEngineReadsThemStayWholeInTheBlocksHandedOut) {
  const auto stores = std::make_shared<MemDataStoreMap>();
  const auto bytes = std::make_shared<const std::string>(4096, 'x');
  std::atomic<int> roundsRead = 0;
  int roundsOfRemover = 0;  // Only the second thread counts them.
  test::OnTwoThreadsAtOnce([&](int thread) {
    if (thread == 1) {
      const int round = ++roundsOfRemover;
      while (roundsRead < round) stores->RemoveFromMemDataStoreMap("given back");
      return;
    }
    MemDataStore store(stores, "given back", bytes);
    for (int block = 0; block < 20; ++block) {
      ZUTBlock lent{};
      store.GetBlock(lent, 1);
      if (lent.data) {
        EXPECT_EQ(std::string_view(lent.data, lent.length), std::string_view(*bytes).substr(1));
      }
      if (lent.release) lent.release(lent.owner);
    }
    EXPECT_TRUE(Eventually([&] { return !store.IsValid(); }));
    ++roundsRead;
  });
}

// One lock object that two threads share, as the records of used fonts and the catalogue's download lock are shared,
// while objects of their own come and go on the same file and take it away when they end.
TEST_F(VellocStorageThreads, ALockFileTakesCallsFromTwoThreadsAtOnce) {
  const std::string path = folder / "shared.tmp";
  FileLock shared(path);
  std::atomic<int> holders = 0;
  std::atomic<int> held = 0;
  test::OnTwoThreadsAtOnce([&](int thread) {
    for (int attempt = 0; attempt < 10; ++attempt) {
      EXPECT_TRUE(shared.IsValid());
      {
        // The two threads' own objects exclude each other.
        FileLock own(path);
        if (own.TryLock()) {
          EXPECT_EQ(++holders, 1) << "thread " << thread;
          --holders;
          ++held;
          own.Unlock();
        }
      }
      if (shared.TryLock()) shared.Unlock();
      if (shared.TimedLockSharable(std::chrono::seconds(5))) shared.UnlockSharable();
    }
  });
  EXPECT_GT(held, 0);
  // Nothing is left locked: another object takes the lock at once.
  FileLock other(path);
  EXPECT_TRUE(other.TryLock());
  other.Unlock();
}

// The rest of the file helpers; each answers what it would answer on one thread.
TEST_F(VellocStorageThreads, TheRestOfTheFileHelpersTakeCallsFromTwoThreadsAtOnce) {
  InitLogger(VL_TRACE, folder.Path());
  test::OnTwoThreadsAtOnce([&](int thread) {
    const std::string own = folder / ("tree" + std::to_string(thread) + "/");
    EXPECT_FALSE(utils::CreateSubDirectories(own + "a/b"));
    EXPECT_TRUE(utils::DirectoryExists(own + "a/b"));
    EXPECT_TRUE(utils::IsInsideDataFolder(own + "a"));
    test::WriteFile(own + "a/b/file", "bytes");
    EXPECT_TRUE(utils::RemoveDirectory(own));
    EXPECT_FALSE(utils::FileExists(own));
    utils::LogSetAside(own + "aside");
    EXPECT_EQ(utils::ErrorCodeOfFailedChange(std::make_error_code(std::errc::read_only_file_system),
                                             VLErrorCode::Error_Unknown),
              VLErrorCode::Error_DiskWriteFailed);
    EXPECT_EQ(utils::ToUpperAscii("Nimbra-1"), "NIMBRA-1");
    EXPECT_EQ(utils::ToLowerAscii("Nimbra-1"), "nimbra-1");
    EXPECT_TRUE(utils::EndsWith("font.LOCK", ".lock"));
    EXPECT_GT(utils::SecondsSinceEpoch(), 0);
    EXPECT_TRUE(utils::IsValidCacheFileName(".a1"));
    EXPECT_FALSE(utils::IsValidCacheFileName(".a1.dtmp"));
  });
}

// A report that is scheduled while other threads record and set records aside, and a tracker retired meanwhile.
TEST_F(VellocStorageThreads, TheRecordsOfUsedFontsAreScheduledAndRetiredFromTwoThreadsAtOnce) {
  const std::string records = folder / "records/";
  ASSERT_FALSE(os::CreateDirectories(records));
  const auto tracker =
      std::make_shared<FontsUsedTracker>(std::make_shared<ServiceLink>(plexar::nimbra::ClientSettings{}), records);
  test::OnTwoThreadsAtOnce([&](int thread) {
    EXPECT_EQ(tracker->Folder(), records);
    tracker->MarkFontUsed("nb-a" + std::to_string(thread) + "-v1", VLFontUseOperation::kOpen, {.id = "app"}, "doc");
    tracker->ScheduleReport(FontsUsedTracker::kFirstReportDelay);
    tracker->FlushUsedFontsFile();
  });
  test::OnTwoThreadsAtOnce([&](int thread) {
    if (thread == 1) tracker->Retire();
    tracker->MarkFontUsed("nb-b" + std::to_string(thread) + "-v1", VLFontUseOperation::kOpen, {.id = "app"}, "doc");
  });
  // What the first part recorded is all set aside. Once retired, nothing more is recorded: at most the other
  // thread's record of the round in which it was retired is in the file.
  std::size_t setAside = 0;
  for (const std::string& name : NamesIn(records)) {
    if (name.starts_with(".uf_")) setAside += std::ranges::count(test::Contents(records + name), '{');
  }
  EXPECT_EQ(setAside, 2U * 20);
  const std::string file = records + ".uf";
  EXPECT_LE(os::Exists(file) ? std::ranges::count(test::Contents(file), '{') : 0, 1);  // Of the first round.
}

}  // namespace
}  // namespace vl
