/*
 * Checks the file, lock, watcher, process and clock functions of `os` against the real system,
 * each test working in a temporary folder of its own where it needs files. Failures and races that
 * a healthy disk would not show are brought about by objects such as `os::WriteFaults`, which ask
 * a hook about a path and are in force until their scope ends. Callbacks set through free
 * functions such as `os::OnDiskFull` capture locals of the test, so each test that sets one clears
 * it with an empty one before it returns. A `std::error_code` is false on success, so
 * `EXPECT_FALSE(os::RemoveTree(...))` expects the removal to work.
 */
#include <fcntl.h>
#include <gmock/gmock.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <future>
#include <latch>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "os/browser.h"
#include "os/controls.h"
#include "os/file_lock.h"
#include "os/file_system.h"
#include "os/folder_watcher.h"
#include "os/process.h"
#include "support/test_support.h"

namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::Optional;

// Up time starts at the 5 s given and moves by what is added: 5 + 7200 = 7205. Wall time has no
// fixed start here, so its difference from an earlier reading is checked instead.
TEST(Clocks, StoppedClocksMoveOnlyWhenAdvancedAndTheWallClockAgreesWithFilesAgainAfterwards) {
  {
    const os::StoppedClocks stopped(5s);
    const auto wall = os::WallTime();
    os::AdvanceClocks(7200s);
    EXPECT_EQ(os::UpTime(), 7205s);
    EXPECT_EQ(os::WallTime() - wall, 7200s);
  }
  // The stopped clocks ended with the block above. Had their 7200 s of advance lingered, the two
  // clocks would be two hours apart, far beyond the minute allowed for a slow run.
  EXPECT_LT(abs(os::WallTime() - std::chrono::system_clock::now()), 60s);
}

TEST(FileSystem, RenameKeepsAnExistingTargetAndReplaceDoesNot) {
  const test::TempFolder folder;
  test::WriteFile(folder / "a", "new");
  test::WriteFile(folder / "b", "old");
  // The refused rename must leave `a` where it is as well, since the replace below still needs it
  // as its source.
  EXPECT_EQ(os::Rename(folder / "a", folder / "b"), std::errc::file_exists);
  EXPECT_EQ(test::Contents(folder / "b"), "old");
  EXPECT_FALSE(os::Replace(folder / "a", folder / "b"));
  EXPECT_EQ(test::Contents(folder / "b"), "new");
}

TEST(FileSystem, AFailedAtomicWriteLeavesTheOldFileAndNothingElse) {
  const test::TempFolder folder;
  test::WriteFile(folder / "file", "old");
  const os::WriteFaults diskFull([](auto&) { return std::make_error_code(std::errc::no_space_on_device); });
  EXPECT_EQ(os::WriteFileAtomically(folder / "file", "new text"), std::errc::no_space_on_device);
  EXPECT_EQ(test::Contents(folder / "file"), "old");
  // The listing would also show a temporary file left behind by the failed write, which a look at
  // `file` alone would miss.
  EXPECT_THAT(os::ListDirectory(folder.Path()), Optional(ElementsAre("file")));
}

TEST(FileSystem, ADurableWriteSyncsItsFileAndThenItsFolderWhetherTheNameIsNewOrReplaced) {
  const test::TempFolder folder;
  const std::string file = folder / "file";
  const os::SyncRecord record;
  // The first round gives a new name and the second replaces an existing one. Both have to sync
  // the folder too, since the name is an entry of the folder and not part of the file's own bytes.
  for (const char* bytes : {"first", "second"}) {
    ASSERT_FALSE(os::WriteFileAtomically(file, bytes, os::Durability::kSurvivesPowerLoss));
    EXPECT_EQ(test::Contents(file), bytes);
  }
  ASSERT_FALSE(os::WriteFileAtomically(folder / "quick", "x"));
  // Two durable writes give four entries, each file before its folder, and the folder is recorded
  // with a trailing slash. The write of `quick` asked for no durability and adds none.
  EXPECT_THAT(record.Synced(), ElementsAre(file, folder.Path() + "/", file, folder.Path() + "/"));
}

TEST(FileSystem, AFolderThatCannotBeSyncedAfterTheNameIsGivenLeavesTheWriteDoneAndIsNoted) {
  // The file already has its name and its new bytes: an error would have the caller undo or redo a write that
  // happened, as the preferences would redo it over another instance's later change.
  const test::TempFolder folder;
  const std::string file = folder / "file";
  test::WriteFile(file, "old");
  std::string toldFull;
  os::OnDiskFull([&](const std::string& path) { toldFull = path; });
  // The `io_error` round shows that a failing folder sync does not fail the write; the round with
  // the full disk is there for the notice checked after the loop.
  for (const auto error : {std::errc::io_error, std::errc::no_space_on_device}) {
    const os::SyncRecord record;
    const os::WriteFaults faults(
        [&](const std::string& path) {
          // Matches just the folder under its name with the trailing slash, the one its sync goes
          // by. The steps on the file itself therefore succeed, and the failure comes when the new
          // name is already given.
          return path == folder.Path() + "/" ? std::make_error_code(error) : std::error_code();
        },
        os::WriteFaults::Reach::kEveryChange);
    EXPECT_FALSE(os::WriteFileAtomically(file, "new", os::Durability::kSurvivesPowerLoss));
    EXPECT_EQ(test::Contents(file), "new");
    // The folder is absent because its sync failed: the record holds what was synced, not what was
    // tried. The record is made anew in each round, so one entry is expected and not two.
    EXPECT_THAT(record.Synced(), ElementsAre(file));
  }
  EXPECT_EQ(toldFull, folder.Path() + "/");
  EXPECT_THAT(os::ListDirectory(folder.Path()), Optional(ElementsAre("file")));
  os::OnDiskFull({});
}

// Runs through the functions that change something on disk and expects each to pass on the hook's
// error unchanged, with nothing altered. The notice is for the user, so twelve refusals in a row
// must lead to one call of the callback, not twelve.
TEST(FileSystem, AFolderThatCannotBeWrittenRefusesEveryChangeAndTellsOnceOfTheFirst) {
  const test::TempFolder folder;
  test::WriteFile(folder / "kept/file", "old");
  const std::string readOnly = folder / "kept";
  std::vector<std::pair<std::string, std::error_code>> told;
  os::OnFolderNotWritable(
      readOnly, [&](const std::string& path, const std::error_code& error) { told.emplace_back(path, error); });
  const auto refused = std::make_error_code(std::errc::read_only_file_system);
  // A plain comparison of text: the folder itself and all beneath it begin with `readOnly`, while
  // `outside` beside it does not. The reach is widened so that removals, renames, folders and lock
  // files are asked about too, not just writes.
  const os::WriteFaults faults(
      [&](const std::string& path) { return path.starts_with(readOnly) ? refused : std::error_code(); },
      os::WriteFaults::Reach::kEveryChange);

  const std::string file = readOnly + "/file";
  // The order matters at the front: the first entry changes `file`, and `file` is the path that
  // the single notice is expected to name. A new function that changes the disk belongs at the end
  // of this list.
  const std::function<std::error_code()> changes[] = {
      [&] { return os::WriteFileAtomically(file, "new"); },
      [&] { return os::WriteFileAtomically(readOnly + "/other", "new", os::Durability::kSurvivesPowerLoss); },
      [&] { return os::File(file, os::File::Mode::kAppend).OpenError(); },
      [&] { return os::CreateDirectories(readOnly + "/a/b"); },
      [&] { return os::CreateDirectoriesWithin(folder.Path(), readOnly + "/a"); },
      [&] { return os::Rename(file, readOnly + "/moved"); },
      [&] { return os::Replace(file, readOnly + "/moved"); },
      [&] { return os::SetAside(file); },
      [&] { return os::RemoveFile(file); },
      [&] { return os::RemoveTree(readOnly); },
      [&] { return os::SetModifiedTime(file, os::WallTime()); },
      [&] { return os::FileLock(file + ".lock").Error(); },
  };
  // The changes run one after another on the same folder, so one that got through, such as
  // `RemoveTree`, would also spoil the listing and the contents checked next.
  for (const auto& change : changes) EXPECT_EQ(change(), refused);
  EXPECT_THAT(os::ListDirectory(readOnly), Optional(ElementsAre("file")));
  EXPECT_EQ(test::Contents(file), "old");
  // A folder that is there already needs no change, and what lies outside is written as ever.
  EXPECT_FALSE(os::CreateDirectories(readOnly));
  EXPECT_FALSE(os::WriteFileAtomically(folder / "outside", "new"));
  EXPECT_THAT(told, ElementsAre(std::pair(file, refused)));
  os::OnFolderNotWritable({}, {});
}

// The counterpart for reading: a whole read, an open file, a mapping and a listing each report the
// refusal in their own way, by an empty result with `error` filled or by an error kept in the
// object. Four refusals, the first of them for `file`, make one notice that names `file`.
TEST(FileSystem, WhatCannotBeReadIsRefusedAndToldOnceOfTheFirst) {
  const test::TempFolder folder;
  const std::string unreadable = folder / "kept";
  const std::string file = unreadable + "/file";
  test::WriteFile(file, "the user's");
  test::WriteFile(folder / "other", "ours");
  std::vector<std::string> told;
  os::OnNotReadable(unreadable, [&](const std::string& path) { told.push_back(path); });
  const auto refused = std::make_error_code(std::errc::permission_denied);
  const os::ReadFaults faults(
      [&](const std::string& path) { return path.starts_with(unreadable) ? refused : std::error_code(); });

  std::error_code error;
  EXPECT_EQ(os::ReadFile(file, 1 << 10, &error), std::nullopt);
  EXPECT_EQ(error, refused);
  EXPECT_EQ(os::File(file, os::File::Mode::kRead).OpenError(), refused);
  EXPECT_EQ(os::MappedFile(file).Error(), refused);
  EXPECT_EQ(os::ListDirectory(unreadable, &error), std::nullopt);
  EXPECT_EQ(error, refused);
  // The hook is still in force here, but this path does not begin with `unreadable`, so it is read
  // as usual.
  EXPECT_EQ(os::ReadFile(folder / "other", 1 << 10), "ours");
  EXPECT_THAT(told, ElementsAre(file));
  os::OnNotReadable({}, {});
}

TEST(FileSystem, APathTooLongForTheSystemIsToldAsAFolderThatCannotBeWritten) {
  const test::TempFolder folder;
  std::error_code toldError;
  os::OnFolderNotWritable(folder.Path(), [&](const std::string&, const std::error_code& error) { toldError = error; });
  // The part after the folder is 200 + 1 + 4000 = 4201 characters, beyond the 4096 bytes Linux
  // takes for a path, and its last name is beyond the 255 bytes common for one name. The first
  // name, at 200, would be allowed by itself.
  const std::string tooLong = folder / std::string(200, 'd') + "/" + std::string(4000, 'e');
  EXPECT_EQ(os::CreateDirectories(tooLong), std::errc::filename_too_long);
  EXPECT_EQ(toldError, std::errc::filename_too_long);
  os::OnFolderNotWritable({}, {});
}

// A hook that calls into code which takes its own locks must not hold up the writes of threads holding those locks.
TEST(FileSystem, AWriteOnAnotherThreadGoesAheadWhileTheFaultHookIsAsked) {
  const test::TempFolder folder;
  std::future<std::error_code> second;
  // A start value that the wait cannot give: a task launched with `std::launch::async` is either
  // ready or timed out. If the hook were not asked about `first`, the check below would see
  // `deferred` and fail.
  std::future_status whileAsked = std::future_status::deferred;
  const os::WriteFaults faults([&](const std::string& path) {
    if (path.ends_with("first")) {
      // This second write asks the same hook from its own thread, while the first is still waiting
      // for its answer. Were a lock held during the hook, neither could go on; the wait of 10 s
      // then ends with `timeout` and turns the deadlock into a failed check.
      second = std::async(std::launch::async, [&] { return os::WriteFileAtomically(folder / "second", "2"); });
      whileAsked = second.wait_for(10s);
    }
    return std::error_code();
  });
  EXPECT_FALSE(os::WriteFileAtomically(folder / "first", "1"));
  EXPECT_EQ(whileAsked, std::future_status::ready);
  EXPECT_FALSE(second.get());
  EXPECT_EQ(test::Contents(folder / "second"), "2");
}

TEST(FileSystem, AFaultHookMayEndItsOwnFaults) {
  const test::TempFolder folder;
  std::optional<os::WriteFaults> faults;
  faults.emplace([&](const std::string&) {
    // Destroys the faults object from within the hook it was given. The closure may be gone with
    // it, so the line that follows uses nothing captured.
    faults.reset();
    return std::make_error_code(std::errc::io_error);
  });
  // On a thread of its own, so that a hook that waits for itself fails the test instead of hanging it.
  auto written = std::make_shared<std::promise<std::error_code>>();
  std::future<std::error_code> first = written->get_future();
  std::thread([&folder, written] { written->set_value(os::WriteFileAtomically(folder / "first", "1")); }).detach();
  ASSERT_EQ(first.wait_for(10s), std::future_status::ready);
  // The answer of the hook counts for the write that asked, although the faults had ended by the
  // time it was given. The next write finds no faults and succeeds.
  EXPECT_EQ(first.get(), std::errc::io_error);
  EXPECT_FALSE(os::WriteFileAtomically(folder / "second", "2"));
}

TEST(FileSystem, AMappingKeepsItsBytesWhenTheFileIsRewritten) {
  const test::TempFolder folder;
  test::WriteFile(folder / "file", "first");
  const os::MappedFile mapped(folder / "file");
  // The new text is shorter on purpose. A view that followed a rewrite in place would show `2` and
  // then zero bytes, not the five letters expected.
  test::WriteFile(folder / "file", "2");
  EXPECT_EQ(mapped.Bytes(), "first");
  EXPECT_TRUE(os::MappedFile(folder / "missing").Error());
}

TEST(FileSystem, RemoveTreeFollowsNoLink) {
  const test::TempFolder folder;
  test::WriteFile(folder / "outside/keep", "x");
  test::WriteFile(folder / "tree/deep/file", "x");
  std::filesystem::create_directory_symlink(folder / "outside", folder / "tree/link");
  std::filesystem::create_directory_symlink(folder / "outside", folder / "link");
  EXPECT_FALSE(os::RemoveTree(folder / "tree"));
  // With a trailing slash the system would usually resolve the link and name the folder behind it.
  // The function has to take away the link and leave `outside/keep` alone.
  EXPECT_FALSE(os::RemoveTree(folder / "link/"));
  // An empty path is an error, not a quiet success and not a name for the current folder.
  EXPECT_TRUE(os::RemoveTree(""));
  EXPECT_THAT(os::ListDirectory(folder.Path()), Optional(ElementsAre("outside")));
  EXPECT_TRUE(os::Exists(folder / "outside/keep"));
}

/// Runs `open` on another thread. Should it wait for a writer at `pipe`, the test fails, and a writer lets it go on.
template <class Open>
auto WithoutWaiting(const std::string& pipe, Open open) {
  // The future of `std::async` waits for its task when it is destroyed. A blocked open can
  // therefore not be left behind on failure: it has to be released before this function can
  // return.
  auto opening = std::async(std::launch::async, open);
  if (opening.wait_for(5s) == std::future_status::timeout) {
    ADD_FAILURE() << "waited for a writer of " << pipe;
    // On Linux, opening a pipe for reading and writing does not wait, and it counts as the missing
    // other end for a reader and for a writer alike. The handle lives until after `opening.get()`
    // on the next line has its result, so the blocked open goes through.
    const os::Handle writer(::open(pipe.c_str(), O_RDWR | O_CLOEXEC));
    return opening.get();
  }
  return opening.get();
}

TEST(FileSystem, WhatIsNoRegularFileIsRefusedWithoutWaiting) {
  const test::TempFolder folder;
  ASSERT_EQ(mkfifo((folder / "pipe").c_str(), 0600), 0);
  std::filesystem::create_symlink(folder / "pipe", folder / "link");
  std::filesystem::create_directory(folder / "folder");
  // Pairs each path with the error that reading it must give. The link is there to show that what
  // it leads to is judged, `/dev/zero` is a device that yields bytes without end, and a folder
  // keeps the system's own error.
  const std::pair<std::string, std::error_code> kCases[] = {
      {folder / "pipe", os::FileError::kNotRegularFile},
      {folder / "link", os::FileError::kNotRegularFile},
      {"/dev/zero", os::FileError::kNotRegularFile},
      {folder / "folder", std::make_error_code(std::errc::is_a_directory)}};
  for (const auto& [path, expected] : kCases) {
    // Opening a pipe waits for the other end in either direction, for a writer when reading and
    // for a reader when writing, so each mode is tried.
    for (const auto mode : {os::File::Mode::kRead, os::File::Mode::kWrite, os::File::Mode::kAppend}) {
      const bool opened = WithoutWaiting(folder / "pipe", [&] { return os::File(path, mode).IsOpen(); });
      EXPECT_FALSE(opened) << path;
    }
    std::error_code error;
    EXPECT_EQ(WithoutWaiting(folder / "pipe", [&] { return os::ReadFile(path, 1 << 20, &error); }), std::nullopt);
    EXPECT_EQ(error, expected) << path;
    EXPECT_EQ(WithoutWaiting(folder / "pipe", [&] { return os::MappedFile(path).Error(); }), expected) << path;
  }
  EXPECT_EQ(os::FileError::kNotRegularFile, os::make_error_code(os::FileError::kNotRegularFile));
  EXPECT_EQ(os::make_error_code(os::FileError::kNotRegularFile).message(), "not a regular file");
}

TEST(FileSystem, AFileLongerThanTheLimitIsNotReadAtAll) {
  const test::TempFolder folder;
  constexpr std::uint64_t kHuge = std::uint64_t{6} << 30;
  {
    const os::File sparse(folder / "huge", os::File::Mode::kWrite);
    // Sets the length without writing any bytes, which on common file systems takes next to no
    // room. A 6 GiB file is thus cheap to make, while reading it before looking at its length
    // would be very slow or run out of memory.
    ASSERT_EQ(ftruncate(sparse.Descriptor(), kHuge), 0);
  }
  std::error_code error;
  EXPECT_EQ(os::ReadFile(folder / "huge", 1 << 20, &error), std::nullopt);
  EXPECT_EQ(error, std::errc::file_too_large);

  test::WriteFile(folder / "small", "12345");
  // The limit itself is still allowed: 5 bytes with a limit of 5 are read. With a limit of 4 the
  // result is empty and an error, not the first 4 bytes, so a caller cannot take a cut file for a
  // whole one.
  EXPECT_EQ(os::ReadFile(folder / "small", 5), "12345");
  EXPECT_EQ(os::ReadFile(folder / "small", 4, &error), std::nullopt);
  EXPECT_EQ(error, std::errc::file_too_large);
}

TEST(FileSystem, FoldersWithinARootSetAsideWhatStandsInTheirWayAndFollowNoLink) {
  const test::TempFolder folder;
  const std::string root = folder / "root";
  test::WriteFile(folder / "outside/keep", "the user's");
  test::WriteFile(root + "/a", "a file");
  // Takes the first name that `a` would be set aside to, so that a number has to be added. Without
  // it the test could not show that an earlier set-aside file is kept.
  test::WriteFile(root + "/a.damaged", "set aside before");
  test::WriteFile(root + "/real/b/c", "");
  std::filesystem::create_directory_symlink(folder / "outside", root + "/real/link");
  EXPECT_FALSE(os::IsFolderWithin(root, root + "/real/link/"));
  EXPECT_TRUE(os::IsFolderWithin(root, root + "/real/b"));
  EXPECT_TRUE(os::IsFolderWithin(root + "/", root + "/real/./b/"));
  // Four ways to be outside: another folder, the root itself, a name that climbs out by `..`, and
  // `rootx/a`, which begins with the same letters as the root but is no part of it. The last would
  // pass a comparison of text that ignored the separator.
  for (const std::string& outside : {folder / "outside", root, root + "/real/../../outside", folder / "rootx/a"}) {
    EXPECT_FALSE(os::IsFolderWithin(root, outside)) << outside;
    EXPECT_EQ(os::CreateDirectoriesWithin(root, outside), std::errc::invalid_argument) << outside;
  }

  std::vector<std::string> setAside;
  // Three calls, two entries in `setAside`: `a` is a file where a folder is needed, `link` is a
  // link, and `real/b` is a folder already and stays. As `a.damaged` is taken, `a` becomes
  // `a.damaged-2`.
  EXPECT_FALSE(os::CreateDirectoriesWithin(root, root + "/a/x/", &setAside));
  EXPECT_FALSE(os::CreateDirectoriesWithin(root, root + "/real/link/y", &setAside));
  EXPECT_FALSE(os::CreateDirectoriesWithin(root, root + "/real/b", &setAside));
  EXPECT_THAT(setAside, ElementsAre(root + "/a.damaged-2", root + "/real/link.damaged"));
  EXPECT_TRUE(os::IsFolderWithin(root, root + "/a/x"));
  EXPECT_TRUE(os::IsFolderWithin(root, root + "/real/link/y"));
  EXPECT_EQ(test::Contents(root + "/a.damaged-2"), "a file");
  EXPECT_EQ(test::Contents(root + "/a.damaged"), "set aside before");
  // The link itself was renamed, and the new folder `y` was made in a real folder at its old name.
  // The listing that follows confirms that `outside` received nothing.
  EXPECT_TRUE(std::filesystem::is_symlink(root + "/real/link.damaged"));
  EXPECT_THAT(os::ListDirectory(folder / "outside"), Optional(ElementsAre("keep")));
  EXPECT_EQ(os::SetAside(root + "/missing"), std::errc::no_such_file_or_directory);

  // Another process makes the name at the same moment: its folder is as good, and its file is left as it is.
  {
    // The hook plays the other process. It is asked before the change is made, creates the name
    // itself and answers that there is no fault, so the function then finds the name taken
    // although it was free a moment ago.
    const os::WriteFaults another(
        [&](const std::string& path) {
          if (path == root + "/made") std::filesystem::create_directory(path);
          if (path == root + "/filed") std::ofstream(path) << "another's";
          return std::error_code();
        },
        os::WriteFaults::Reach::kEveryChange);
    EXPECT_FALSE(os::CreateDirectoriesWithin(root, root + "/made/x"));
    EXPECT_EQ(os::CreateDirectoriesWithin(root, root + "/filed/x"), std::errc::file_exists);
  }
  EXPECT_TRUE(os::IsFolderWithin(root, root + "/made/x"));
  EXPECT_EQ(test::Contents(root + "/filed"), "another's");
}

// Beneath the data folder a link is seen as itself: no function reaches through one, on the way or at the name. A
// link on the way to the data folder is taken as it is, and has each name reached from the data folder.
enum class Resolution { kAtOnce, kStepByStep, kThroughALinkToTheDataFolder };

// Gives the suffix of each test's name. Googletest takes only letters, digits and underscores
// there and wants the names distinct, so a new enumerator needs a case of its own: the empty
// string after the switch would not be a valid name.
std::string NameOf(Resolution resolution) {
  switch (resolution) {
    case Resolution::kAtOnce: return "AtOnce";
    case Resolution::kStepByStep: return "StepByStep";
    case Resolution::kThroughALinkToTheDataFolder: return "ThroughALinkToTheDataFolder";
  }
  return "";
}

class BeneathTheDataFolder : public testing::TestWithParam<Resolution> {};

TEST_P(BeneathTheDataFolder, NoFunctionReachesThroughALink) {
  // Filled in one of the three variants and kept until the test ends, so that every call below
  // goes by the same way of resolving names.
  std::optional<os::StepByStepResolution> stepByStep;
  if (GetParam() == Resolution::kStepByStep) stepByStep.emplace();
  const test::TempFolder folder;
  std::string data = folder / "data";
  if (GetParam() == Resolution::kThroughALinkToTheDataFolder) {
    std::filesystem::create_directories(folder / "home");
    std::filesystem::create_directory_symlink(folder / "home", folder / "linked-home");
    // The data folder is really `home/data`, but is named through the link. That one link must be
    // accepted, while those made further below, beneath the data folder, must not be followed.
    data = folder / "linked-home/data";
  }
  const std::string outside = folder / "outside";
  test::WriteFile(outside + "/keep", "the user's");
  test::WriteFile(data + "/real/file", "ours");
  // Two links to what must stay untouched: `link` to a folder, for names that pass through it, and
  // `file-link` to a file, for names that end at it.
  std::filesystem::create_directory_symlink(outside, data + "/link");
  std::filesystem::create_symlink(outside + "/keep", data + "/real/file-link");
  os::SetDataFolder(data);

  // On the way.
  EXPECT_FALSE(os::IsFolderWithin(data, data + "/link"));
  EXPECT_TRUE(os::IsFolderWithin(data, data + "/real"));
  EXPECT_EQ(os::Inspect(data + "/link/keep"), std::nullopt);
  EXPECT_FALSE(os::NameExists(data + "/link/keep"));
  std::error_code error;
  EXPECT_EQ(os::ReadFile(data + "/link/keep", 1 << 10, &error), std::nullopt);
  // A link in the middle of a path is reported as something that is no folder, the same error an
  // ordinary file there would give.
  EXPECT_EQ(error, std::errc::not_a_directory);
  EXPECT_EQ(os::ListDirectory(data + "/link", &error), std::nullopt);
  EXPECT_EQ(error, std::errc::not_a_directory);
  EXPECT_EQ(os::RemoveFile(data + "/link/keep"), std::errc::not_a_directory);
  EXPECT_EQ(os::RemoveTree(data + "/link/"), std::error_code()) << "the link itself goes";
  // Made again because the removal above took the link away, and the checks that follow need one
  // in the way.
  std::filesystem::create_directory_symlink(outside, data + "/link");
  {
    // Not even a file without a name is made where the link leads.
    const os::Handle heard(inotify_init1(IN_CLOEXEC | IN_NONBLOCK));
    ASSERT_GE(inotify_add_watch(heard.Get(), outside.c_str(), IN_ALL_EVENTS), 0);
    EXPECT_EQ(os::WriteFileAtomically(data + "/link/new", "x"), std::errc::not_a_directory);
    // Room for one event with the longest name, 255 bytes and a closing zero. With a buffer too
    // small for the event `read` would fail as well, and that failure would look just like the
    // silence expected here.
    char event[sizeof(inotify_event) + 256];
    // The descriptor does not block, so with no event waiting `read` returns -1 at once. Any
    // opening, creation or writing in `outside` would have left an event to read.
    EXPECT_LT(read(heard.Get(), event, sizeof event), 0) << "something was opened or written where the link leads";
  }
  EXPECT_EQ(os::Rename(data + "/link/keep", data + "/taken"), std::errc::not_a_directory);
  EXPECT_FALSE(os::File(data + "/link/keep", os::File::Mode::kAppend).IsOpen());
  EXPECT_FALSE(os::FileLock(data + "/link/keep.lock").IsOpen());
  EXPECT_EQ(os::SetModifiedTime(data + "/link/keep", os::WallTimePoint()), std::errc::not_a_directory);

  // A doubled separator names the same file, as it always did.
  EXPECT_EQ(os::ReadFile(data + "//real//file", 1 << 10), "ours");

  // A name that climbs out of the data folder reaches nothing there, though no link is on its way.
  const std::string up = GetParam() == Resolution::kThroughALinkToTheDataFolder ? "/../.." : "/..";
  for (const std::string& climbing :
       {data + up + "/outside", data + "/real/.." + up + "/outside", data + "/./real//./.." + up + "/outside"}) {
    // The standard library follows the name and finds the file, which shows that the refusals
    // below are due to the climbing and not to a name that leads nowhere.
    ASSERT_TRUE(std::filesystem::is_regular_file(climbing + "/keep")) << "the name leads nowhere: " << climbing;
    EXPECT_EQ(os::ReadFile(climbing + "/keep", 1 << 10), std::nullopt) << climbing;
    EXPECT_EQ(os::Inspect(climbing + "/keep"), std::nullopt) << climbing;
    EXPECT_EQ(os::ListDirectory(climbing), std::nullopt) << climbing;
    EXPECT_TRUE(os::WriteFileAtomically(climbing + "/new", "x")) << climbing;
    // Should this succeed, `file` would be gone from the data folder, and the listing of `real`
    // near the end would show it.
    EXPECT_TRUE(os::Rename(data + "/real/file", climbing + "/taken")) << climbing;
    EXPECT_TRUE(os::RemoveFile(climbing + "/keep")) << climbing;
    EXPECT_FALSE(os::File(climbing + "/keep", os::File::Mode::kAppend).IsOpen()) << climbing;
  }

  // At the name.
  EXPECT_FALSE(os::Inspect(data + "/real/file-link")->isRegularFile);
  EXPECT_FALSE(os::IsDirectory(data + "/link"));
  EXPECT_EQ(os::ReadFile(data + "/real/file-link", 1 << 10, &error), std::nullopt);
  EXPECT_EQ(error, os::FileError::kNotRegularFile);
  EXPECT_EQ(os::ListDirectory(data + "/link", &error), std::nullopt);
  EXPECT_EQ(error, std::errc::not_a_directory);
  EXPECT_TRUE(os::MappedFile(data + "/real/file-link").Bytes().empty());
  const auto before = std::filesystem::last_write_time(outside + "/keep");
  // This one succeeds, unlike the reads: the link has a time of its own, and that is what is set.
  // The time of `keep` is taken before and compared after.
  EXPECT_FALSE(os::SetModifiedTime(data + "/real/file-link", os::WallTimePoint()));
  EXPECT_EQ(std::filesystem::last_write_time(outside + "/keep"), before);

  // A change that needs a folder sets the link aside and tells.
  std::vector<std::pair<std::string, std::string>> told;
  os::OnSetAside([&](const std::string& path, const std::string& aside) { told.emplace_back(path, aside); });
  EXPECT_FALSE(os::CreateDirectories(data + "/link/deeper"));
  os::OnSetAside({});
  // The callback receives the old and the new path. Creating folders is the call in this test that
  // moves a link out of the way, because it needs a real folder at that name; the others refuse or
  // act on the link itself.
  EXPECT_THAT(told, ElementsAre(std::pair(data + "/link", data + "/link.damaged")));
  EXPECT_TRUE(os::IsFolderWithin(data, data + "/link/deeper"));

  // A folder that is not there is told apart from one that cannot be listed.
  EXPECT_EQ(os::ListDirectory(data + "/missing", &error), std::nullopt);
  EXPECT_EQ(error, std::errc::no_such_file_or_directory);
  {
    const os::ReadFaults unreadable([&](const std::string& path) {
      return path == data + "/real" ? std::make_error_code(std::errc::permission_denied) : std::error_code();
    });
    EXPECT_EQ(os::ListDirectory(data + "/real", &error), std::nullopt);
    EXPECT_EQ(error, std::errc::permission_denied);
  }
  EXPECT_THAT(os::ListDirectory(data + "/real"), Optional(testing::UnorderedElementsAre("file", "file-link")));

  // Checked last, for everything above: had a write, rename, removal or new folder gone through a
  // link or `..`, the folder outside would list something else than `keep`, or `keep` would have
  // changed.
  EXPECT_THAT(os::ListDirectory(outside), Optional(ElementsAre("keep")));
  EXPECT_EQ(test::Contents(outside + "/keep"), "the user's");
}

// Runs the test once for each way of resolving, with the name of the way at the end, as in
// `Resolved/BeneathTheDataFolder.NoFunctionReachesThroughALink/AtOnce`.
INSTANTIATE_TEST_SUITE_P(Resolved, BeneathTheDataFolder,
                         testing::Values(Resolution::kAtOnce, Resolution::kStepByStep,
                                         Resolution::kThroughALinkToTheDataFolder),
                         [](const testing::TestParamInfo<Resolution>& tried) { return NameOf(tried.param); });

/// `ENOSYS` is what a kernel without `openat2` answers, `EPERM` what a container's filter that forbids it answers.
TEST(FileSystem, WhereTheKernelRefusesToResolveBeneathAFolderTheNamesAreReachedOneFolderAtATime) {
  const test::TempFolder folder;
  const std::string data = folder / "data";
  test::WriteFile(folder / "outside/keep", "the user's");
  test::WriteFile(data + "/real/deeper/file", "ours");
  std::filesystem::create_directory_symlink(folder / "outside", data + "/real/link");
  os::SetDataFolder(data);
  for (const int refusal : {ENOSYS, EPERM}) {
    // Filled while the call is refused and checked after the inner block, when `openat2` works
    // again. The rule against links has to hold on the slower way too, with the same error.
    std::optional<std::string> read, throughLink;
    std::error_code error;
    {
      const os::RefusedOpenat2 refused(refusal);
      read = os::ReadFile(data + "/real/deeper/file", 1 << 10);
      throughLink = os::ReadFile(data + "/real/link/keep", 1 << 10, &error);
    }
    EXPECT_EQ(read, "ours") << refusal;
    EXPECT_EQ(throughLink, std::nullopt) << refusal;
    EXPECT_EQ(error, std::errc::not_a_directory) << refusal;
  }
  // A failure of another kind is no missing call, and then only the tests' switch reaches the names one at a time.
  std::optional<std::string> stepped;
  {
    // With `EIO` there is no falling back, so a read that still tried `openat2` would fail. That
    // it succeeds shows that the switch bypasses the call altogether.
    const os::RefusedOpenat2 refused(EIO);
    const os::StepByStepResolution stepByStep;
    stepped = os::ReadFile(data + "/real/deeper/file", 1 << 10);
  }
  EXPECT_EQ(stepped, "ours");
}

// Three objects in one process stand for three users of the lock. This rules out the classic
// `fcntl` locks, which belong to the process and would let all three have it.
TEST(FileLock, ConflictsWithinOneProcessWhileSharedLocksCoexist) {
  const test::TempFolder folder;
  os::FileLock first(folder / "lock"), second(folder / "lock"), third(folder / "lock");
  ASSERT_TRUE(first.TryLockShared());
  EXPECT_TRUE(second.TryLockShared());
  EXPECT_FALSE(third.TryLock());
  // Two shared holders are left at this point, so the file must stay. Once nobody holds the lock
  // it may go, even though the three objects still exist.
  EXPECT_FALSE(os::FileLock::RemoveIfUnused(folder / "lock"));
  first.Unlock();
  second.Unlock();
  EXPECT_TRUE(third.TryLock());
  EXPECT_FALSE(first.TryLockShared());
  // A lock held by somebody else is an ordinary answer and no error. Callers can thus tell "try
  // again later" from "this lock cannot be had".
  EXPECT_FALSE(first.Error());
  third.Unlock();
  EXPECT_TRUE(os::FileLock::RemoveIfUnused(folder / "lock"));
  EXPECT_FALSE(os::NameExists(folder / "lock"));
}

TEST(FileLock, StillExcludesAfterAnotherUserRemovedTheFile) {
  const test::TempFolder folder;
  {
    os::FileLock early(folder / "lock");
    { const os::FileLock leaver(folder / "lock"); }
    ASSERT_FALSE(os::Exists(folder / "lock"));
    // Locking the nameless file would not be enough: the newcomer on the next line would create a
    // fresh file at the name and lock that. `early` has to end up with the file that the name
    // leads to.
    ASSERT_TRUE(early.TryLock());
    EXPECT_FALSE(os::FileLock(folder / "lock").TryLock());
    // The newcomer is gone again by now, and it must not take the file away while `early` holds
    // the lock. After the block nobody is left and the file is removed.
    EXPECT_TRUE(os::Exists(folder / "lock"));
  }
  EXPECT_FALSE(os::Exists(folder / "lock"));
}

TEST(FileLock, LockWaitsForTheHolderOnlyAsLongAsItIsTold) {
  const test::TempFolder folder;
  os::FileLock holder(folder / "lock"), waiter(folder / "lock");
  ASSERT_TRUE(holder.TryLock());
  // Running out of time gives false and, as the next line checks, no error.
  EXPECT_FALSE(waiter.Lock(20ms));
  EXPECT_FALSE(waiter.Error());

  std::thread letGo([&] {
    std::this_thread::sleep_for(50ms);
    holder.Unlock();
  });
  EXPECT_TRUE(waiter.Lock(30s));
  // Joined before `holder` is used again, as the other thread works on the same object. The waiter
  // has the lock now, so `holder` is refused.
  letGo.join();
  EXPECT_FALSE(holder.TryLock());
}

// Each finds the folder in the lock's place at once. Had two set aside what they each took for it, the second would
// have moved the lock file that the first had made, and two would hold the lock.
TEST(FileLock, WhatStandsInItsPlaceIsSetAsideOnceWhenManyFindItAtOnce) {
  constexpr int kThreads = 8;
  // The order in which the threads meet is left to chance, so the race is run ten times, each in a
  // new folder with a new obstacle.
  for (int round = 0; round < 10; ++round) {
    const test::TempFolder folder;
    const std::string path = folder / "lock";
    test::WriteFile(path + "/kept", "the user's");
    // `inside` counts the holders at this moment, `overlaps` how often a thread came in while
    // another was there, and `entered` the threads that got the lock at all.
    std::atomic<int> inside = 0, overlaps = 0, entered = 0;
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int thread = 0; thread < kThreads; ++thread) {
      threads.emplace_back([&] {
        start.arrive_and_wait();
        // Two attempts have to do: the first may fail on the folder, which is then set aside, and
        // the second must find the way free. A thread that comes after the obstacle is gone gets
        // the lock at once.
        for (int attempt = 0; attempt < 2; ++attempt) {
          os::FileLock lock(path);
          if (lock.Lock(5s)) {
            // `fetch_add` gives the count before this thread was added, so anything but 0 means
            // that another holder was inside. The short sleep makes such an overlap likelier to be
            // seen.
            if (inside.fetch_add(1) != 0) ++overlaps;
            std::this_thread::sleep_for(1ms);
            inside.fetch_sub(1);
            ++entered;
            return;
          }
          ASSERT_TRUE(lock.Error());
          // Must succeed for late threads as well, for whom the obstacle is already gone or a lock
          // file already stands in its place. In that case nothing is to be moved.
          ASSERT_FALSE(os::FileLock::SetAsideObstacle(path));
        }
      });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(entered, kThreads);
    EXPECT_EQ(overlaps, 0);
    EXPECT_EQ(test::Contents(path + ".damaged/kept"), "the user's");
    // One entry remains: the folder was set aside once, with no `lock.damaged-2`, and the last
    // holder took the lock file with it.
    EXPECT_THAT(os::ListDirectory(folder.Path()), Optional(ElementsAre("lock.damaged")));
  }
}

// Only what no lock file can be is set aside: a lock file that fails to open for another reason, a fault of the disk or
// a shortage of the system's, may be the live lock of another, who would then share the lock with the next comer.
TEST(FileLock, ALockFileThatFailsToOpenForAMomentIsNotSetAside) {
  const test::TempFolder folder;
  const std::string path = folder / "lock";
  os::FileLock holder(path);
  ASSERT_TRUE(holder.TryLock());
  {
    const os::WriteFaults faults(
        [&](const std::string& changed) {
          // Just the lock file's own path fails, and with an error that says nothing about what
          // stands there. The function has to hand that error back and leave `newPath` empty.
          return changed == path ? std::make_error_code(std::errc::io_error) : std::error_code();
        },
        os::WriteFaults::Reach::kEveryChange);
    std::string newPath;
    EXPECT_EQ(os::FileLock::SetAsideObstacle(path, &newPath), std::errc::io_error);
    EXPECT_EQ(newPath, "");
  }
  EXPECT_THAT(os::ListDirectory(folder.Path()), Optional(ElementsAre("lock")));
  // Made after the faults have ended, so it can open the file. That it is refused shows that both
  // objects still mean the same file; had the file been moved, `next` would have locked a new one.
  os::FileLock next(path);
  EXPECT_FALSE(next.TryLock()) << "the holder's lock is still the lock at its name";
}

// A file without the rights at a lock's name is in the way of the lock, not a sign of a folder that cannot be written:
// it is set aside, and the folder's notice stays quiet, which would have the user make a writable folder writable.
TEST(FileLock, AFileWithoutTheRightsIsSetAsideAndTheFolderIsNotToldUnwritable) {
  const test::TempFolder folder;
  const std::string path = folder / "lock";
  test::WriteFile(path, "");
  std::filesystem::permissions(path, std::filesystem::perms::none);
  // The rights of a file do not hold back a privileged user, so the body runs as one they apply
  // to. It answers with a sum of bits instead of expectations: 5 would mean that the file could be
  // opened (1) and that the lock was not had afterwards (4).
  const int wrong = test::AsUserBoundByRights(folder.Path(), [&] {
    bool told = false;
    os::OnFolderNotWritable(folder.Path(), [&](auto&, auto&) { told = true; });
    int found = 0;
    {
      const os::FileLock blocked(path);
      if (blocked.IsOpen() || blocked.Error() != std::errc::permission_denied) found |= 1;
    }
    std::string newPath;
    // The call has to report success and also name the new place, so either one missing sets the
    // bit.
    if (os::FileLock::SetAsideObstacle(path, &newPath) || newPath != path + ".damaged") found |= 2;
    os::FileLock lock(path);
    if (!lock.TryLock()) found |= 4;
    if (told) found |= 8;
    os::OnFolderNotWritable({}, {});
    return found;
  });
  EXPECT_EQ(wrong, 0) << "1 opened, 2 not set aside, 4 not locked after, 8 the folder told as unwritable";
}

TEST(FileSystem, ALinkToNothingIsANameThatExistsWithoutAFile) {
  const test::TempFolder folder;
  std::filesystem::create_symlink(folder / "gone", folder / "link");
  // Here the link is followed and there is nothing behind it; on the next line the name itself
  // counts. A caller that wants to know whether a name is free needs the second.
  EXPECT_FALSE(os::Exists(folder / "link"));
  EXPECT_TRUE(os::NameExists(folder / "link"));
  EXPECT_FALSE(os::NameExists(folder / "gone"));
}

TEST(FileSystem, AFullDiskAndAFolderThatCannotBeWrittenAreToldApartFromOtherFailures) {
  const auto generic = [](int value) { return std::error_code(value, std::generic_category()); };
  // Each row holds an error and the two answers expected for it. No row has both, a used-up quota
  // counts as a full disk, and the last row makes sure that success is neither.
  const struct {
    std::error_code error;
    bool diskFull;
    bool notWritable;
  } kCases[] = {
      {generic(ENOSPC), true, false}, {generic(EDQUOT), true, false},  {generic(EROFS), false, true},
      {generic(EACCES), false, true}, {generic(EPERM), false, true},   {generic(ENAMETOOLONG), false, true},
      {generic(EIO), false, false},   {generic(EEXIST), false, false}, {std::error_code(), false, false},
  };
  for (const auto& [error, diskFull, notWritable] : kCases) {
    EXPECT_EQ(os::MeansDiskFull(error), diskFull) << error.message();
    EXPECT_EQ(os::MeansNotWritable(error), notWritable) << error.message();
  }
}

TEST(Process, OnlyAProcessThatRunsIsAlive) {
  const pid_t ended = fork();
  // Leaves at once through `_exit`, so that the child neither runs the exit handlers of the test
  // program nor writes out its buffered output a second time.
  if (ended == 0) _exit(0);
  ASSERT_GT(ended, 0);
  // Until its parent has waited for it, an ended child still occupies its number, and a signal to
  // it would be accepted. Waiting makes the number one that no longer belongs to this child.
  ASSERT_EQ(waitpid(ended, nullptr, 0), ended);
  // The numbers above 0x7FFFFFFF become negative as a `pid_t`: 0xFFFFFFFF turns into -1. A plain
  // `kill` with 0 or a negative number addresses groups and would succeed, so these have to be
  // ruled out beforehand.
  const std::pair<std::uint32_t, bool> kCases[] = {
      {os::ProcessId(), true},
      {1, true},  // alive, whether or not this process may signal it
      {static_cast<std::uint32_t>(ended), false},
      {0, false},  // to the system, this process's group
      {0x80000000U, false},
      {0xFFFFFFFFU, false},  // to the system, every process
  };
  for (const auto& [process, alive] : kCases) EXPECT_EQ(os::IsProcessAlive(process), alive) << process;
}

TEST(Process, TheBrowserThatStartsIsTrueAndOneThatCannotIsFalse) {
  const test::TempFolder folder;
  const std::string opened = folder / "opened";
  // Stands in for a browser and writes its first argument to a file. The quotes around `$1` keep
  // the address with its space in one piece, so the file shows whether it arrived as a single
  // argument.
  test::WriteFile(folder / "browser", "#!/bin/sh\necho \"$1\" > '" + opened + "'\n");
  std::filesystem::permissions(folder / "browser", std::filesystem::perms::owner_all);
  const std::optional<std::string> before = os::GetEnvironment("BROWSER");
  setenv("BROWSER", (folder / "browser").c_str(), 1);
  EXPECT_TRUE(os::OpenInBrowser("https://example.org/a b"));
  // The script runs as a process of its own and may finish after the call has returned. The shell
  // creates the file before `echo` fills it, so its presence is not enough and the contents are
  // awaited too.
  EXPECT_TRUE(
      test::Eventually([&] { return os::Exists(opened) && test::Contents(opened) == "https://example.org/a b\n"; }));
  setenv("BROWSER", (folder / "missing").c_str(), 1);
  EXPECT_FALSE(os::OpenInBrowser("https://example.org"));
  // Puts the environment back for the tests that follow; a variable that was not set before is
  // removed, not left empty.
  before ? setenv("BROWSER", before->c_str(), 1) : unsetenv("BROWSER");
}

TEST(FolderWatcher, ReportsChangesInOrder) {
  using enum os::FolderChange::Action;
  const test::TempFolder folder;
  std::mutex mutex;
  std::vector<std::pair<std::string, os::FolderChange::Action>> seen;
  // Written before the watcher exists, so its creation is not among the changes seen.
  test::WriteFile(folder / "a", "x");
  {
    const os::FolderWatcher watcher(folder.Path(), [&](const std::vector<os::FolderChange>& changes) {
      const std::scoped_lock lock(mutex);
      for (const auto& change : changes) seen.emplace_back(change.name, change.action);
    });
    os::Rename(folder / "a", folder / "b");
    os::RemoveFile(folder / "b");
    // The temporary lock lasts until the whole expression is done, so the size is read under the
    // mutex that the callback takes as well. Three changes are expected: a rename counts as two,
    // one for each name, and the removal as one.
    ASSERT_TRUE(test::Eventually([&] { return std::scoped_lock(mutex), seen.size() == 3; }));
  }
  // The watcher is gone, so no callback can still be adding to `seen`, and it is read without the
  // mutex.
  EXPECT_THAT(seen, ElementsAre(std::pair("a", kRenamedFrom), std::pair("b", kRenamedTo), std::pair("b", kRemoved)));
  EXPECT_FALSE(os::FolderWatcher(folder / "missing", nullptr).IsWatching());
}

// Watchers end while a writer keeps the folder busy, most of them while a callback runs: none is still running once
// its watcher is gone.
TEST(FolderWatcher, EndsWhileChangesArrive) {
  const test::TempFolder folder;
  std::atomic<bool> writing = true, entered = false, ending = false;
  std::atomic<int> running = 0, late = 0;
  std::thread writer([&] {
    while (writing) {
      test::WriteFile(folder / "busy", "x");
      os::RemoveFile(folder / "busy");
    }
  });
  for (int round = 0; round < 20; ++round) {
    entered = ending = false;
    {
      const os::FolderWatcher watcher(folder.Path(), [&](const std::vector<os::FolderChange>&) {
        ++running;
        entered = true;
        // Holds the callback until the test is about to destroy the watcher, so that the
        // destructor meets a callback in progress. Those that start later in the round pass
        // straight through.
        EXPECT_TRUE(test::Eventually([&] { return ending.load(); }));
        std::this_thread::sleep_for(1ms);  // The watcher is ending meanwhile.
        --running;
      });
      ASSERT_TRUE(watcher.IsWatching());
      EXPECT_TRUE(test::Eventually([&] { return entered.load(); }));
      // Set right before the block ends. The callback then sleeps for a moment while the
      // destructor runs, and the destructor has to wait for it.
      ending = true;
    }
    // A count above zero means that a callback was still running after its watcher had gone, when
    // what it refers to may be gone as well.
    if (running != 0) ++late;
  }
  writing = false;
  writer.join();
  EXPECT_EQ(late, 0);
}

// A watched folder that goes away retires its watch by itself; ending the watcher afterwards is harmless, also to a
// later watcher of a new folder of the same name.
TEST(FolderWatcher, OutlivesItsFolder) {
  const test::TempFolder folder;
  const std::string watched = folder / "watched";
  std::mutex mutex;
  std::vector<std::string> seen;
  const auto note = [&](const std::vector<os::FolderChange>& changes) {
    const std::scoped_lock lock(mutex);
    for (const auto& change : changes) seen.push_back(change.name);
  };
  os::CreateDirectories(watched);
  // Held by a pointer so that it can be ended in the middle of the test, after `second` has been
  // made.
  auto first = std::make_unique<os::FolderWatcher>(watched, note);
  test::WriteFile(watched + "/old", "x");
  // Makes sure that the first watch really worked before its folder is taken away; otherwise the
  // rest would prove nothing about a watch that retired.
  ASSERT_TRUE(test::Eventually([&] { return std::scoped_lock(mutex), !seen.empty(); }));
  std::filesystem::remove_all(watched);
  os::CreateDirectories(watched);
  const os::FolderWatcher second(watched, note);
  // Ends after its folder has gone and a new one is being watched under the same name. It must not
  // take the watch of `second` with it, which the file written next puts to the test.
  first.reset();
  test::WriteFile(watched + "/new", "x");
  EXPECT_TRUE(test::Eventually([&] { return std::scoped_lock(mutex), std::ranges::find(seen, "new") != seen.end(); }));
}

}  // namespace
