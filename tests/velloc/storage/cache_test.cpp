/*
 * Drives a CacheManager through inserts, fetches and purges and compares what it returns with the
 * files in its folder and with what it tells its listener. The fixture is itself that listener and
 * writes the announcements to a list in the order they come. A test calls Create first, because
 * there is no cache before it. Every font has the bytes of the same file, so capacities can be
 * given as a number of fonts. The last test looks at the stores of font bytes on their own.
 */
#include <filesystem>
#include <future>

#include "fixtures.h"
#include "runtime/initial_cache_update.h"
#include "runtime/library_status.h"
#include "runtime/log.h"
#include "storage/cache_manager.h"
#include "zut/font_engine.h"

namespace vl {
namespace {

using Levels = CacheManager::Levels;

class VellocCache : public VellocTest, public CacheListener {
 protected:
  VellocCache() { InitLogger(VL_TRACE, folder.Path()); }

  /// The capacities count fonts.
  void Create(std::uint64_t memory, std::uint64_t disk, std::size_t maximum = 100,
              CacheManager::Kind kind = CacheManager::Kind::kCloudFonts) {
    // Settings take bytes, so the numbers of fonts are multiplied by the size of the one test
    // file: Create(2, 3) has room for two fonts in memory and three on disk.
    cache.emplace(
        CacheManager::Settings{kind, memory * bytes->size(), disk * bytes->size(), maximum, folder / "cache/", fonts},
        *this);
  }

  bool Insert(const char* id, bool force = true, Levels levels = Levels::kMemoryAndDisk) {
    return cache->Insert(id, cache->CreateFont(id, bytes), *bytes, force, levels);
  }

  void OnFontRemoved(const std::string& key) override {
    heard.push_back("removed " + key);
    // The action is taken out before it runs, so removals that it causes itself are recorded but
    // do not start it again.
    if (const auto action = std::exchange(onRemoved, nullptr)) action();
  }
  void OnFileDeleted(const std::string& key) override { heard.push_back("deleted " + key); }
  void OnNoRoomInMemory(const std::string& key) override { heard.push_back("no room " + key); }

  const std::string fonts = folder / "cache/.f/";
  const std::shared_ptr<const std::string> bytes = std::make_shared<std::string>(test::Contents(test::kCffFontFile));
  std::optional<CacheManager> cache;
  std::vector<std::string> heard;
  std::function<void()> onRemoved;
};

TEST_F(VellocCache, AFontFileInTheFolderComesBackAsAWorkingEngineFont) {
  Create(1, 1);
  test::WriteFile(fonts + ".b-c", *bytes);
  // The file was put there by hand, so the cache has to be told of it by its key, which is the
  // middle of the id "a-b-c-d".
  EXPECT_TRUE(cache->InsertFile(".b-c", bytes->size(), true));

  const SVBaseRef font = cache->Fetch("a-b-c-d");
  EXPECT_TRUE(SVFontDictIsUsable(font));
  EXPECT_EQ(SVFontDictGetFontName(font), "EBGaramond12-Regular");
  // The second Fetch must return the same engine font, not a second one made from the file.
  EXPECT_EQ(cache->Fetch("a-b-c-d"), font);
  EXPECT_FALSE(cache->Fetch("unknown"));
}

// A link in place of the folder leads to someone else's files, which look like lock files of ours.
TEST_F(VellocCache, TheScanOfAFolderThatLeadsOutOfTheDataFolderTouchesNothingThere) {
  Create(1, 1);
  const std::string outside = folder / "outside";
  const std::vector<std::string> kTheirs = {".a1", ".bashrc", "draft.TMP", "notes.tmp", "report.dtmp"};
  for (const std::string& name : kTheirs) test::WriteFile(outside + "/" + name, "the user's");
  // The folder may already exist, and a link cannot be created where something stands.
  std::filesystem::remove_all(fonts);
  std::filesystem::create_directories(folder / "cache");
  std::filesystem::create_directory_symlink(outside, folder / "cache/.f");

  const CacheLayout layout(folder / "cache/", cache_mode::kCloudFonts);
  InitialUpdateCacheUtil(layout, &*cache, nullptr);
  EXPECT_THAT(NamesIn(outside), ElementsAreArray(kTheirs));
  EXPECT_EQ(cache->GetNumberOfFonts(), 0);

  // The same names in a folder of our own: the scan does run here, and takes its font and clears its lock files.
  std::filesystem::remove(folder / "cache/.f");
  for (const std::string& name : kTheirs) test::WriteFile(fonts + name, "ours");
  InitialUpdateCacheUtil(layout, &*cache, nullptr);
  // The three names that end in a form of "tmp" are gone. The other two begin with a dot and count
  // as fonts.
  EXPECT_THAT(NamesIn(fonts), ElementsAre(".a1", ".bashrc"));
  EXPECT_EQ(cache->GetNumberOfFonts(), 2);
}

TEST_F(VellocCache, EachLevelEvictsTheLeastRecentlyUsedToKeepItsSize) {
  Create(2, 3);
  for (const char* id : {"a", "b"}) EXPECT_TRUE(Insert(id));
  // This makes "b" the least recently used on both levels. "c" then pushes "b" out of memory, and
  // "d" pushes "b" off the disk and "a" out of memory, so "a" stays on disk only.
  cache->Fetch("a");
  EXPECT_TRUE(Insert("c"));
  EXPECT_THAT(heard, ElementsAre("removed .b"));
  EXPECT_TRUE(Insert("d"));
  EXPECT_THAT(NamesIn(fonts), ElementsAre(".a", ".c", ".d"));
  EXPECT_FALSE(cache->FindInMemCache("a"));
  EXPECT_TRUE(cache->FindInMemCache("c"));
}

TEST_F(VellocCache, TheDiskKeepsItsCountAndCountsDownloadsToo) {
  // There is room for nine fonts by size but only two by number, so it is the number that forces
  // evictions here.
  Create(9, 9, 2);
  for (const char* id : {"a", "b"}) Insert(id);
  cache->Touch("a");
  Insert("c");
  EXPECT_THAT(NamesIn(fonts), ElementsAre(".a", ".c"));
  EXPECT_FALSE(cache->HasSpaceFor(1));
  // A download that is under way counts as a file, which takes the count to three, above the
  // maximum. The next insert brings it back to two.
  cache->InsertFontCount(".d.dtmp");
  EXPECT_EQ(cache->GetNumberOfFonts(), 3);
  Insert("d");
  EXPECT_EQ(cache->GetNumberOfFonts(), 2);
}

TEST_F(VellocCache, WithoutForceNothingIsEvictedAndAFullDiskIsPassedOver) {
  Create(2, 1);
  EXPECT_TRUE(Insert("a", false));
  EXPECT_TRUE(Insert("b", false));
  // Memory has room for two, so "a" and "b" were accepted although the disk holds only one. "c"
  // would need an eviction and is refused.
  EXPECT_FALSE(Insert("c", false));
  EXPECT_TRUE(cache->Clear(VLPurgeKind::kDisk));
  EXPECT_FALSE(Insert("c", false, Levels::kDisk));
  EXPECT_THAT(NamesIn(fonts), IsEmpty());
  EXPECT_TRUE(Insert("c", true, Levels::kDisk));
}

// Forced or not, as long as the disk has room.
TEST_F(VellocCache, AFontThatOnlyMemoryHasIsWrittenBackWhenFetched) {
  Create(2, 2);
  for (const bool force : {true, false}) {
    const char* id = force ? "a" : "b";
    Insert(id, force, Levels::kMemory);
    EXPECT_TRUE(cache->Fetch(id));
    // Compared inside EXPECT_TRUE so that a failure does not print a whole font, and only after
    // checking that the file exists.
    EXPECT_TRUE(os::Exists(fonts + "." + id) && test::Contents(fonts + "." + id) == *bytes) << id;
  }
}

TEST_F(VellocCache, CapacityStopsAtZeroAndPinnedFilesTakeTheirShare) {
  Create(0, 2);
  test::WriteFile(fonts + ".p/.pinned", *bytes);
  // Entering the same file twice must take its share only once. Of the two places one is then
  // left, and "b" takes it from "a".
  for (int i = 0; i < 2; ++i) EXPECT_TRUE(cache->InsertFile(".pinned", bytes->size(), true));
  for (const char* id : {"a", "b"}) EXPECT_TRUE(Insert(id));
  EXPECT_THAT(NamesIn(fonts), ElementsAre(".b", ".p"));

  // This takes away far more than the two fonts of capacity. If the result wrapped around instead
  // of stopping at zero, the disk would seem endless and "c" would be accepted.
  cache->AdaptCapacity(0, -2'000'000'000);
  EXPECT_FALSE(Insert("c"));
  EXPECT_EQ(VLGetError().code, VLErrorCode::Error_DiskCacheCapacityReached);
  EXPECT_TRUE(cache->Clear(VLPurgeKind::kMemoryAndDisk));
  EXPECT_THAT(NamesIn(fonts), IsEmpty());
}

TEST_F(VellocCache, TheSixthFailedWriteIsFatalAndAnnouncedOutsideTheLock) {
  Create(9, 9);
  int announced = 0;
  StatusCallbacks().Register("test", [&](void*, VLStatusCode, const VLError& error) {
    EXPECT_EQ(error.code, VLErrorCode::Error_DiskWriteFailed);
    EXPECT_TRUE(error.fatal);
    // Asks the cache from another thread while the callback runs. If the cache still held its lock
    // here, that thread would wait for it and the test would hang.
    EXPECT_EQ(std::async(std::launch::async, [&] { return cache->GetNumberOfFonts(); }).get(), 0);
    return ++announced;
  });
  const os::WriteFaults faults([](const std::string&) { return std::make_error_code(std::errc::io_error); });
  for (int failure = 1; failure <= 7; ++failure) {
    EXPECT_FALSE(Insert("a", true, Levels::kDisk));
    // Nothing is announced for the first five failures, once for the sixth and again for the
    // seventh.
    EXPECT_EQ(announced, std::max(0, failure - 5));
  }
  EXPECT_THAT(NamesIn(fonts), IsEmpty());
  // The callback refers to local variables of this test, so it must be gone before they are.
  StatusCallbacks().Clear();
  // The fatal error is the process's: the tests after this one start from the status that the load leaves.
  SetVlError({});
  SetVlStatus(VLStatusCode::Uninitialized);
}

TEST_F(VellocCache, AnIdThatNamesAPathTouchesNothing) {
  Create(1, 1);
  test::WriteFile(folder / "x", "outside");
  // The middle of this id is "./../../x", which leads from the font folder to the file "x" written
  // above.
  EXPECT_FALSE(Insert("a-./../../x-b"));
  EXPECT_FALSE(cache->Erase("a-./../../x-b", "../../x", Levels::kDisk));
  EXPECT_EQ(test::Contents(folder / "x"), "outside");
}

TEST_F(VellocCache, TheListenerMayChangeTheCache) {
  Create(2, 0);
  for (const char* id : {"a", "b"}) Insert(id, true, Levels::kMemory);
  cache->Erase("a", ".a", Levels::kMemory);
  // Set after the Erase above, which would otherwise have used it up. The listener then calls back
  // into the cache from within an announcement.
  onRemoved = [&] { cache->Clear(VLPurgeKind::kMemory); };
  cache->InsertFile(".none", 0, true);
  EXPECT_THAT(heard, ElementsAre("removed .a", "removed .a", "removed .b", "removed .b"));
}

TEST_F(VellocCache, TheUsedFontsCacheAnnouncesDeletedFilesAndALackOfMemory) {
  Create(1, 1, 100, CacheManager::Kind::kUsedFonts);
  for (const char* id : {"a", "b"}) EXPECT_TRUE(Insert(id));
  // Without force "b" keeps its place, and the refusal is announced as a lack of room.
  EXPECT_FALSE(Insert("c", false));
  EXPECT_THAT(heard, ElementsAre("removed .a", "deleted .a", "no room .c"));
  EXPECT_THAT(NamesIn(fonts), ElementsAre(".b"));
}

TEST_F(VellocCache, FreedBytesStayReadableInTheBlocksThatWereHandedOut) {
  const auto map = std::make_shared<MemDataStoreMap>();
  const auto newStore = [&] {
    return std::make_unique<MemDataStore>(map, ".a", std::make_shared<std::string>(100, 'x'));
  };
  const auto first = newStore();
  newStore().reset();  // Must not take the first one's entry with it.

  ZUTBlock block, pastTheEnd, late;
  // Of the 100 bytes 40 are left from offset 60. Offset 100 is the end and gives an empty block.
  first->GetBlock(block, 60);
  first->GetBlock(pastTheEnd, 100);
  map->RemoveFromMemDataStoreMap(".a");
  first->GetBlock(late, 0);

  EXPECT_FALSE(first->IsValid());
  EXPECT_EQ(pastTheEnd.length + late.length, 0);
  EXPECT_EQ(std::string_view(block.data, block.length), std::string(40, 'x'));
  // The block keeps its bytes alive until this call, even though the map has let go of them, so it
  // comes after the comparison.
  block.release(block.owner);
}

}  // namespace
}  // namespace vl
