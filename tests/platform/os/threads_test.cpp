#include <gmock/gmock.h>

#include "os/clock.h"
#include "os/controls.h"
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

}  // namespace
