/*
 * Checks the file layer: reading and writing under a lock file, how font ids become file names,
 * the choice of the user's folder, and gzip. The lock tests let another process or thread hold the
 * lock and use signals to agree on when it is taken and when it may be released. The remaining
 * tests work on files and strings alone.
 */
#include <future>

#include "fixtures.h"
#include "storage/cache_layout.h"
#include "storage/file.h"
#include "storage/gzip.h"
#include "storage/utils.h"

namespace vl {
namespace {

class VellocFiles : public VellocTest {
 protected:
  static constexpr std::uint64_t kLimit = 1 << 20;

  /// Call it while someone else holds the exclusive lock of `path`, which holds "old".
  void ExpectLockedOut() {
    const auto start = os::UpTime();
    // Reads on another thread, because this one has to move the clock. Each step adds 500 ms, so
    // the wait of three seconds passes in about six steps.
    auto reading = std::async(std::launch::async, [&] { return File(path).Read(kLimit); });
    while (reading.wait_for(3ms) != std::future_status::ready) os::AdvanceClocks(500ms);
    EXPECT_EQ(reading.get(), "");
    EXPECT_GE(os::UpTime() - start, 3s);

    EXPECT_FALSE(File(path).Write("new"));
    EXPECT_FALSE(File(path).AppendLine("new"));
    EXPECT_EQ(test::Contents(path), "old");
  }

  void ExpectFree() {
    EXPECT_EQ(File(path).Read(kLimit), "old");
    EXPECT_TRUE(File(path).Write("new"));
    EXPECT_EQ(File(path).Read(kLimit), "new");
    // The lock file lies next to the file under this name and must not stay behind after a write.
    EXPECT_FALSE(os::Exists(path + ".tmp"));
  }

  void HoldLockUntilDone() {
    FileLock lock(path + ".tmp");
    EXPECT_TRUE(lock.TryLock());
    Signal("locked");
    // The lock is held until the signal comes and is released when this function returns.
    AwaitSignal("done");
  }

  const std::string path = folder / "file";
};

TEST_F(VellocFiles, AnotherProcessesLockKeepsReadersAndWritersOut) {
  test::WriteFile(path, "old");
  {
    const ChildProcess holder([&] { HoldLockUntilDone(); });
    AwaitSignal("locked");
    ExpectLockedOut();
    Signal("done");
  }
  ExpectFree();
}

// A lock that belongs to a whole process would not stop a second thread of it, so this case is
// tested apart from the one above.
TEST_F(VellocFiles, AnotherThreadsLockKeepsReadersAndWritersOut) {
  test::WriteFile(path, "old");
  {
    const std::jthread holder([&] { HoldLockUntilDone(); });
    AwaitSignal("locked");
    ExpectLockedOut();
    // Without this signal the jthread would wait forever when the block ends and joins it.
    Signal("done");
  }
  ExpectFree();
}

TEST_F(VellocFiles, AFailedWriteLeavesTheFileAsItWas) {
  EXPECT_TRUE(File(path).AppendLine("one"));
  {
    const os::WriteFaults faults(
        [](const std::string&) { return std::make_error_code(std::errc::no_space_on_device); });
    EXPECT_FALSE(File(path).Write("something else"));
    EXPECT_FALSE(File(path).AppendLine("half of this"));
    EXPECT_FALSE(File(folder / "new").Write("half of this"));
  }
  EXPECT_TRUE(File(path).AppendLine("two"));
  // The line break is written before a line that follows another, not after each line. Nothing of
  // the failed line is left between the two.
  EXPECT_EQ(test::Contents(path), "one\r\ntwo");
  EXPECT_THAT(*File(path).ReadLines(kLimit), ElementsAre("one", "two"));
  EXPECT_THAT(NamesIn(folder.Path()), ElementsAre("file"));
}

TEST_F(VellocFiles, AKeyIsTheMiddleOfTheIdAndNeverLeavesTheFolder) {
  // The key is a dot and the part between the first and the last dash. With one dash it is the
  // part after it, and "a--b" is kept whole. Parts with a slash, a backslash or a zero byte give
  // an empty key. The length 7 keeps the zero byte in the string.
  const std::pair<std::string, std::string> kCases[] = {
      {"nb-a1-v1", ".a1"}, {"a-b-c-d", ".b-c"},   {"a-b", ".b"},    {"a", ".a"},
      {".a", ".a"},        {"a--b", ".a--b"},     {"", ""},         {"a-", ""},
      {"a-..-b", ""},      {"a-./../../x-b", ""}, {"a-b\\c-d", ""}, {{"a-b\0c-d", 7}, ""}};
  for (const auto& [id, key] : kCases) EXPECT_EQ(utils::GetFontKey(id), key) << id;

  EXPECT_TRUE(utils::IsValidCacheFileName(".a1"));
  for (const char* name : {"", "a1", ".DS_Store", ".a1.dtmp", ".a1.tmp", ".a1.TMP"}) {
    EXPECT_FALSE(utils::IsValidCacheFileName(name)) << name;
  }
}

TEST_F(VellocFiles, ChoosingTheUsersFolderRemovesOnlyTheFoldersOfOthers) {
  const std::string common = folder / "Orvik/velloc/common/.1/";
  const std::string own = ".14695981039346656037";
  for (const std::string& name :
       {own + "/kept", std::string(".7/.f/.a1"), std::string(".DS_Store/x"), std::string("plain")}) {
    test::WriteFile(common + name, "");
  }
  std::vector<std::string> setAside;
  EXPECT_EQ(UpdateCacheDirectory("no at sign", setAside), common);
  // Without an at sign no user's folder is chosen, and the four entries stay.
  EXPECT_THAT(NamesIn(common), SizeIs(4));
  EXPECT_EQ(UpdateCacheDirectory("@example.org", setAside), common + own + "/");
  EXPECT_THAT(setAside, IsEmpty());
  EXPECT_THAT(NamesIn(common), ElementsAre(own, ".DS_Store", "plain"));
}

TEST_F(VellocFiles, GzipComesBackWholeOrNotAtAll) {
  const std::string text = test::Contents(test::kCffFontFile);
  std::string packed, unpacked;
  ASSERT_TRUE(utils::CompressToGzip(text, packed));
  // The limit may equal the exact size, and bytes after the end of the packed data do no harm.
  EXPECT_TRUE(utils::DecompressGzip(packed + "trailing", unpacked, text.size()));
  EXPECT_TRUE(unpacked == text);

  for (const std::string& bad : {std::string(), std::string("[]"), packed.substr(0, packed.size() / 2)}) {
    EXPECT_FALSE(utils::DecompressGzip(bad, unpacked));
  }
  // Cleared because it still holds the whole text, which would defeat the size check below.
  unpacked.clear();
  EXPECT_FALSE(utils::DecompressGzip(packed, unpacked, text.size() - 1));
  EXPECT_LT(unpacked.size(), text.size());
}

}  // namespace
}  // namespace vl
