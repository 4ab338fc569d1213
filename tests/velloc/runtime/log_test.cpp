/*
 * Checks the log by what it leaves in the cache folder, where a vl.trace file turns logging on and
 * sets its lowest level. Starting the log prunes old files either way. Tests read the text back
 * once the log is closed.
 */
#include "runtime/log.h"

#include "fixtures.h"

namespace vl {
namespace {

constexpr std::string_view kLogComponent = "Test";

class VellocLog : public LibraryTest {
 protected:
  std::size_t CountLogs() const {
    return std::ranges::count_if(NamesIn(cacheFolder), [](const auto& name) { return name.starts_with("vllog"); });
  }
};

TEST_F(VellocLog, KeepsFiveFilesAndNoSecret) {
  // Pruning leaves the last four names, vllog_2 to vllog_5, and the new file is the fifth.
  for (const char* name : {"vllog.txt", "vllog_1", "vllog_2", "vllog_3", "vllog_4", "vllog_5"}) {
    test::WriteFile(cacheFolder + name, "");
  }
  test::WriteFile(cacheFolder + "vl.trace", "test");
  params.proxyPassword = "proxy-password";
  StartAndSettle();
  Refresh("second-token");
  Terminate();

  EXPECT_EQ(CountLogs(), 5);
  EXPECT_FALSE(os::Exists(cacheFolder + "vllog_1"));
  EXPECT_THAT(Log(), HasSubstr("CDN details received:"));
  for (const char* secret : {"first-token", "second-token", "proxy-password", "exp="}) {
    EXPECT_THAT(Log(), Not(HasSubstr(secret)));
  }
}

TEST_F(VellocLog, WithoutTheSwitchFileItOnlyPrunes) {
  for (const char digit : std::string("123456")) test::WriteFile(cacheFolder + "vllog_" + digit, "");
  InitLogger(VL_TRACE, cacheFolder);
  int evaluated = 0;
  // Arguments of a suppressed line are not evaluated, so they must not do needed work.
  VL_LOG(VL_ERROR, ++evaluated);
  EXPECT_EQ(evaluated, 0);
  EXPECT_THAT(NamesIn(cacheFolder), ElementsAre("vllog_3", "vllog_4", "vllog_5", "vllog_6"));
}

TEST_F(VellocLog, TheSwitchFileNamesTheLowestLevel) {
  // Text that names no level, even VL_WARN, means VL_TRACE; the third case shows that stray
  // characters and a second line are ignored.
  const std::pair<const char*, VLLogLevel> kCases[] = {
      {"", VL_TRACE},      {"test", VL_TRACE},  {" In_fo!\nwarn", VL_INFO},
      {"debug", VL_DEBUG}, {"ERROR", VL_ERROR}, {"VL_WARN", VL_TRACE}};
  for (const auto& [text, lowest] : kCases) {
    test::WriteFile(cacheFolder + "vl.trace", text);
    InitLogger(VL_TRACE, cacheFolder);
    EXPECT_TRUE(IsLogLevelEnabled(lowest)) << text;
    EXPECT_FALSE(IsLogLevelEnabled(static_cast<VLLogLevel>(lowest - 1))) << text;
    CloseLogger();
  }
}

TEST_F(VellocLog, ALineHasTheFixedForm) {
  Trace();
  InitLogger(VL_TRACE, cacheFolder);
  VL_LOG(VL_INFO, "text ", -1, " ", true, " ", VLErrorCode::Error_InvalidFont);
  CloseLogger();
  // VL_INFO is padded to the width of VL_ERROR, hence the two spaces.
  EXPECT_THAT(Log(), testing::MatchesRegex(R"(\[Velloc\] Timestamp=[0-9]{4}-..-..T..:..:..\.[0-9]{3} ThreadId=[0-9]+ )"
                                           "Type=VL_INFO  Component=Test Description=\"text -1 1 12\"\n"));
}

}  // namespace
}  // namespace vl
