#include <gmock/gmock.h>

#include <atomic>
#include <filesystem>

#include "os/clock.h"
#include "os/controls.h"
#include "os/file_system.h"
#include "os/memory.h"
#include "os/process.h"
#include "support/test_support.h"

namespace {

using namespace std::chrono_literals;

// The clocks and the process say "Any thread" in their headers; here each of their calls runs on two threads at once.
TEST(OsThreads, TheClocksAndTheProcessTakeCallsFromTwoThreadsAtOnce) {
  const struct {
    const char* what;
    bool stoppedClocks;
    std::function<void(int)> call;
  } cases[] = {
      {"the clocks", false,
       [](int) {
         const auto before = os::UpTime();
         const os::WallTimePoint now = os::WallTime();
         EXPECT_TRUE(os::FromLocalTime(os::ToLocalTime(now)));
         EXPECT_TRUE(os::FromUniversalTime(os::ToUniversalTime(now)));
         EXPECT_GE(os::UpTime(), before);
       }},
      {"stopped clocks", true,
       [](int) {
         const auto before = os::UpTime();
         os::AdvanceClocks(1s);
         EXPECT_GE(os::UpTime() - before, 1s);
         os::WallTime();
       }},
      {"the process", false,
       [](int thread) {
         os::RoamingFolder();
         os::CacheFolder();
         EXPECT_EQ(os::GetEnvironment("FOLVANE_NO_SUCH_VARIABLE"), std::nullopt);
         EXPECT_TRUE(os::IsProcessAlive(os::ProcessId()));
         os::SetThreadName(thread == 0 ? "first" : "second");
         os::ThreadId();
         EXPECT_EQ(os::NewGuid().size(), os::NewGuid().size());
         EXPECT_FALSE(os::ModulePath(reinterpret_cast<const void*>(&os::ProcessId)).empty());
       }},
      {"the memory", false,
       [](int) {
         std::vector<char> memory(1 << 16);
         os::PreferLargePages(memory.data(), memory.size());
       }},
  };
  for (const auto& [what, stoppedClocks, call] : cases) {
    SCOPED_TRACE(what);
    std::optional<os::StoppedClocks> clocks;
    if (stoppedClocks) clocks.emplace();
    test::OnTwoThreadsAtOnce(call);
  }
}

// The file layer says "Any thread" in its header: two threads write durably, read, list, rename and remove at once,
// while the hooks that inject faults are asked and the durable writes are recorded.
TEST(OsThreads, TheFileLayerTakesCallsFromTwoThreadsAtOnce) {
  const test::TempFolder folder;
  os::SetDataFolder(folder.Path());
  std::atomic<int> writesAsked = 0;
  std::atomic<int> readsAsked = 0;
  const os::WriteFaults writeFaults([&](const std::string&) { return ++writesAsked, std::error_code(); });
  const os::ReadFaults readFaults([&](const std::string&) { return ++readsAsked, std::error_code(); });
  const os::SyncRecord record;
  constexpr int kFiles = 10;
  test::OnTwoThreadsAtOnce([&](int thread) {
    const std::string own = folder / ("thread" + std::to_string(thread));
    EXPECT_FALSE(os::CreateDirectories(own));
    for (int file = 0; file < kFiles; ++file) {
      const std::string path = own + "/" + std::to_string(file);
      EXPECT_FALSE(os::WriteFileAtomically(path, path, os::Durability::kSurvivesPowerLoss));
      EXPECT_EQ(os::ReadFile(path, 100), path);
      EXPECT_FALSE(os::Rename(path, path + ".renamed"));
      EXPECT_TRUE(os::ListDirectory(own));
      EXPECT_FALSE(os::RemoveFile(path + ".renamed"));
    }
    EXPECT_FALSE(os::RemoveTree(own));
  });
  // Each durable write waited for its file and for the folder of its name.
  EXPECT_EQ(record.Synced().size(), 2U * 2 * 20 * kFiles);
  EXPECT_GE(writesAsked, 2 * 20 * kFiles);
  EXPECT_GE(readsAsked, 2 * 2 * 20 * kFiles);
}

// Resolution one folder at a time says "Any thread; several may live at once": here each thread has its own while
// both reach through the data folder, and a link beneath it stays refused on the way.
TEST(OsThreads, ResolutionsOneFolderAtATimeLiveOnTwoThreadsAtOnce) {
  const test::TempFolder folder;
  const std::string data = folder / "data";
  test::WriteFile(folder / "outside/keep", "the user's");
  ASSERT_FALSE(os::CreateDirectories(data));
  std::filesystem::create_directory_symlink(folder / "outside", data + "/link");
  os::SetDataFolder(data);
  test::OnTwoThreadsAtOnce([&](int thread) {
    const os::StepByStepResolution stepByStep;
    const std::string own = data + "/" + std::to_string(thread) + "/file";
    EXPECT_FALSE(os::CreateDirectories(data + "/" + std::to_string(thread)));
    EXPECT_FALSE(os::WriteFileAtomically(own, own));
    EXPECT_EQ(os::ReadFile(own, 100), own);
    std::error_code error;
    EXPECT_EQ(os::ReadFile(data + "/link/keep", 100, &error), std::nullopt);
    EXPECT_EQ(error, std::errc::not_a_directory);
  });
  EXPECT_EQ(os::ReadFile(data + "/link/keep", 100), std::nullopt);
}

// The window's alerts listen to the file layer and go when the window does, while the cloud client's threads may
// still meet a full disk, a folder that cannot be written or read, or something in the way. Each notice is replaced
// on its own, time after time, while the other thread fails all along: a lock taken to replace another notice would
// order the two threads and hide a replacement that takes none.
TEST(OsThreads, TheNoticesOfFailuresAreReplacedWhileAnotherThreadFails) {
  const test::TempFolder folder;
  test::WriteFile(folder / "kept", "the user's");
  const std::string obstacle = folder / "obstacle";
  const os::WriteFaults faults(
      [](const std::string& path) {
        if (path.ends_with("/full")) return std::make_error_code(std::errc::no_space_on_device);
        if (path.ends_with("/read-only")) return std::make_error_code(std::errc::read_only_file_system);
        return std::error_code();
      },
      os::WriteFaults::Reach::kEveryChange);
  const os::ReadFaults unreadable([](const std::string& path) {
    return path.ends_with("/kept") ? std::make_error_code(std::errc::permission_denied) : std::error_code();
  });
  const std::function<void()> replacements[] = {
      [] { os::OnDiskFull([](const std::string&) {}); },
      [&] { os::OnFolderNotWritable(folder.Path(), [](const std::string&, const std::error_code&) {}); },
      [&] { os::OnNotReadable(folder.Path(), [](const std::string&) {}); },
      [] { os::OnSetAside([](const std::string&, const std::string&) {}); },
  };
  std::atomic<int> failures = 0;
  std::atomic<bool> replaced = false;
  test::OnTwoThreadsAtOnce([&](int thread) {
    if (thread == 0) {
      // Each notice is replaced for as long as the other thread takes to fail everything twice.
      for (const auto& replace : replacements) {
        for (const int before = failures; failures < before + 2;) replace();
      }
      replaced = true;
      return;
    }
    while (!replaced) {
      EXPECT_TRUE(os::WriteFileAtomically(folder / "full", "x"));
      EXPECT_TRUE(os::WriteFileAtomically(folder / "read-only", "x"));
      EXPECT_EQ(os::ReadFile(folder / "kept", 100), std::nullopt);
      std::string aside;
      EXPECT_FALSE(os::WriteFileAtomically(obstacle, "in the way"));
      EXPECT_FALSE(os::SetAsideObstacle(obstacle, &aside));
      EXPECT_FALSE(os::RemoveFile(aside));
      ++failures;
    }
    replaced = false;
  });
  os::OnDiskFull({});
  os::OnFolderNotWritable({}, {});
  os::OnNotReadable({}, {});
  os::OnSetAside({});
}

}  // namespace
