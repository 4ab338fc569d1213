#include <filesystem>

#include "catalogue/font.h"
#include "catalogue/font_manager.h"
#include "catalogue/font_repo.h"
#include "fixtures.h"
#include "os/process.h"
#include "runtime/async_jobs.h"
#include "runtime/library_status.h"
#include "runtime/log.h"
#include "runtime/service/plexar_tech_adapter.h"
#include "runtime/sync_folders.h"
#include "runtime/task_execution.h"
#include "storage/cache_layout.h"

namespace vl {
namespace {

using testing::Optional;

/// The status is the process's: the tests after must not find the error that one forced.
void ForgetFatalError() {
  ForceError({});
  SetVlStatus(VLStatusCode::Uninitialized);
}

using VellocRuntimeThreads = VellocTest;

// What was read of a file is kept for both threads: each answers as if it were alone.
TEST_F(VellocRuntimeThreads, TheSyncFoldersAreReadFromTwoThreadsAtOnce) {
  const std::string font = GetWendleSystemFontsDir() + "a1";
  const std::string noise = GetWendlePseudoFontsDir() + ".b2";
  test::WriteFile(font, test::Contents(test::kCffFontFile));
  test::WriteFile(noise, "not a font");
  // Files that changed a while ago, whose verdicts are kept.
  for (const std::string& path : {font, noise}) {
    std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - 1h);
  }
  const Font a1("nb-a1-v1", {}), b2("nb-b2-v1", {}), c3("nb-c3-v1", {});
  // The first font that the engine reads fills HarfBuzz's table of languages, whose atomics ThreadSanitizer cannot
  // see in the uninstrumented library; another copy of the font fills it before the threads start.
  const std::string copy = GetWendleSystemFontsDir() + "z9";
  test::WriteFile(copy, test::Contents(test::kCffFontFile));
  EXPECT_EQ(FindSyncedFile(Font("nb-z9-v1", {})), SyncedFile::kFont);
  ASSERT_FALSE(os::RemoveFile(copy));
  test::OnTwoThreadsAtOnce([&](int) {
    EXPECT_EQ(FindSyncedFile(a1), SyncedFile::kFont);
    EXPECT_EQ(FindSyncedFile(b2), SyncedFile::kNotTheFont);
    EXPECT_EQ(FindSyncedFile(c3), SyncedFile::kNone);
    EXPECT_TRUE(IsFontInWendleFolders(a1));
    EXPECT_THAT(ListWendleFontKeys(), Optional(UnorderedElementsAre(".a1", ".b2")));
  });
}

// Of two that start the log at once one opens a file; every line of both threads is in it, whole.
TEST_F(VellocRuntimeThreads, TheLogTakesCallsFromTwoThreadsAtOnce) {
  const std::string logs = folder / "logs/";
  test::WriteFile(logs + "vl.trace", "");
  // The lines of a text, each of which must be whole.
  const auto countWholeLines = [](const std::string& text) {
    return CountWholeLines(text,
                           "\\[Velloc\\] Timestamp=\\S+ ThreadId=[0-9]+ Type=VL_ERROR "
                           "Component=Test Description=\"line [01] [0-9]\"\r?");
  };
  // What the one log file holds.
  const auto theLog = [&] {
    std::vector<std::string> files = NamesIn(logs);
    std::erase(files, "vl.trace");
    EXPECT_THAT(files, ElementsAre(testing::StartsWith("vllog_")));
    return files.empty() ? "" : test::Contents(logs + files[0]);
  };
  CloseLogger();  // Whatever an earlier test of the process left open.
  test::OnTwoThreadsAtOnce([&](int) { InitLogger(VL_INFO, logs); }, 1);
  constexpr int kLines = 10;
  test::OnTwoThreadsAtOnce([&](int thread) {
    for (int line = 0; line < kLines; ++line) VL_LOG_AS("Test", VL_ERROR, "line ", thread, " ", line);
    EXPECT_TRUE(IsLogLevelEnabled(VL_ERROR));
    EXPECT_FALSE(IsLogLevelEnabled(VL_TRACE));
    EXPECT_EQ(Masked("secret"), "********");
    EXPECT_THAT(GetLocalTimestamp(TimestampForm::kLine), testing::MatchesRegex("[0-9-]{10}T[0-9:]{8}\\.[0-9]{3}"));
    EXPECT_THAT(GetLocalTimestamp(TimestampForm::kFileName), testing::MatchesRegex("[0-9]{8}_[0-9]{6}\\.[0-9]{3}"));
    EXPECT_EQ(GetProcessIdString(), std::to_string(os::ProcessId()));
    EXPECT_NE(GetThreadIdString(), "");
  });
  test::OnTwoThreadsAtOnce([&](int) { CloseLogger(); }, 1);
  EXPECT_EQ(countWholeLines(theLog()), 2 * 20 * kLines);

  // A log closed while a thread writes keeps the lines before, whole; the rest go to the standard output, whole.
  InitLogger(VL_INFO, logs);
  testing::internal::CaptureStdout();
  test::OnTwoThreadsAtOnce(
      [&](int thread) {
        if (thread == 1) return CloseLogger();
        for (int line = 0; line < kLines; ++line) VL_LOG_AS("Test", VL_ERROR, "line ", thread, " ", line);
      },
      1);
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(countWholeLines(theLog()) + countWholeLines(printed), kLines);
  InitLogger(VL_INFO, folder / "quiet");  // Turns the log off for the tests after.
}

// Each thread's client hears the error that was forced as it was forced, whole, and the registry ends empty.
TEST_F(VellocRuntimeThreads, TheStatusAndItsCallbacksTakeCallsFromTwoThreadsAtOnce) {
  ForgetFatalError();  // And whatever status an earlier test of the process left.
  std::atomic<int> heard[2] = {0, 0};
  test::OnTwoThreadsAtOnce([&](int thread) {
    EXPECT_LE(TimeSinceStatusChange(), 1s);  // The clocks stand still.
    EXPECT_FALSE(IsVlReady());
    const std::string client = "client " + std::to_string(thread);
    StatusCallbacks().Register(client, [&heard, thread](void*, const VLStatusCode& status, const VLError& error) {
      EXPECT_EQ(status, VLStatusCode::Error_Encountered);
      EXPECT_THAT(error.text, testing::AnyOf("forced 0", "forced 1"));
      ++heard[thread];
      return true;
    });
    ForceError(AsFatal({VLErrorCode::Error_Unknown, "forced " + std::to_string(thread)}));
    EXPECT_TRUE(HasFailedFatally());
    RunAndIgnoreFailure([] { throw std::runtime_error("dropped"); });
    RunAndIgnoreFailure({});
    StatusCallbacks().Remove(client);
  });
  for (const std::atomic<int>& count : heard) EXPECT_GE(count, 20);
  EXPECT_TRUE(StatusCallbacks().IsEmpty());
  EXPECT_THAT(GetVlError().text, testing::AnyOf("forced 0", "forced 1"));

  // Each thread empties the registry after it has registered, so nothing is left of either.
  test::OnTwoThreadsAtOnce([&](int thread) {
    StatusCallbacks().Register("client " + std::to_string(thread), [](void*, const VLStatusCode&, const VLError&) {
      ADD_FAILURE() << "a cleared callback was run";
      return true;
    });
    StatusCallbacks().Clear();
  });
  ForgetFatalError();
  EXPECT_TRUE(StatusCallbacks().IsEmpty());
}

class VellocServiceThreads : public LibraryTest {
 protected:
  /// The log is off, whatever an earlier test of the process left on: the failures here would fill the output.
  VellocServiceThreads() { InitLogger(VL_INFO, folder / "quiet"); }
};

// Both threads share one client, and a request afterwards carries the credentials that one of them set.
TEST_F(VellocServiceThreads, TheLinkToTheServiceTakesCallsFromTwoThreadsAtOnce) {
  // A new link each round, so that the client is also created while the other thread aborts.
  for (int round = 0; round < 10; ++round) {
    ServiceLink link({.trackingID = "tracking", .userID = "abc@example.org", .accessToken = "first-token"});
    std::atomic<NBDTaskManager*> clients[2] = {nullptr, nullptr};
    test::OnTwoThreadsAtOnce(
        [&](int thread) {
          link.AbortAllPendingTasks();
          clients[thread] = &link.GetNimbraTasksManager();
          link.SetUserCredentials("abc@example.org", "token " + std::to_string(thread));
        },
        1);
    EXPECT_EQ(clients[0], clients[1]);
    EXPECT_EQ(link.GetNimbraTasksManager().InitCDNDetails("1.1.0", "en_US", "").status, ErrorKind::kNone);
    EXPECT_THAT(service->Requests(RequestKind::kCdnDetails).back().accessToken, testing::AnyOf("token 0", "token 1"));

    test::OnTwoThreadsAtOnce([&](int) { link.Terminate(); }, 1);
    const auto answered = [](const plexar::nimbra::NimbraCDNResult&, const TaskErrorPtr&) { ADD_FAILURE(); };
    EXPECT_EQ(link.GetNimbraTasksManager().InitCDNDetails(answered, "1.1.0", "en_US", ""), 0U);
  }
}

// Of all the failures that two threads count at once, exactly the first three are forgiven.
TEST_F(VellocServiceThreads, AFailureCounterTakesCallsFromTwoThreadsAtOnce) {
  ForgetFatalError();  // One that an earlier test of the process left would refuse the reports.
  FailureCounter counter;
  constexpr int kCounts = 10;
  for (int round = 0; round < 20; ++round) {
    std::atomic<int> forgiven = 0;
    test::OnTwoThreadsAtOnce(
        [&](int) {
          for (int count = 0; count < kCounts; ++count) forgiven += counter.CountAndForgive();
        },
        1);
    EXPECT_EQ(forgiven, 3);
    counter.Reset();
  }
  test::OnTwoThreadsAtOnce([&](int) { counter.Report(ErrorKind::kOffline, "Test ", "offline"); }, 1);
  EXPECT_THAT(GetFatalError(), Optional(testing::Field(&VLError::code, VLErrorCode::Error_NimbraUnreachable)));
  ForgetFatalError();
}

// The adapter's pieces are called from the loop, the service's threads and the clients' at once.
TEST_F(VellocServiceThreads, TheAdapterTakesCallsFromTwoThreadsAtOnce) {
  StartAndSettle();
  PlexarTechAdapter& adapter = *FontManager::Current()->Adapter();
  constexpr int kRounds = 5;
  {
    SCOPED_TRACE("the download details");
    const std::size_t before = Count(RequestKind::kCdnDetails);
    test::OnTwoThreadsAtOnce(
        [&](int) {
          EXPECT_EQ(adapter.Cdn().FetchCDNDetails(), ErrorKind::kNone);
          EXPECT_THAT(adapter.Cdn().Details().serviceToken, testing::StartsWith("exp="));
          adapter.Cdn().InitCDNDetails(false);
        },
        kRounds);
    AwaitRequests(RequestKind::kCdnDetails, before + 2 * 2 * kRounds);
    EXPECT_THAT(adapter.Cdn().Details().downloadUrl, Not(IsEmpty()));
  }
  {
    SCOPED_TRACE("the bulk finds");
    Journal<std::string> found;
    test::OnTwoThreadsAtOnce(
        [&](int thread) {
          adapter.BulkFindFonts({.names = {thread == 0 ? "Family1-Bold" : "Family2-Bold"},
                                 .locale = "en_US",
                                 .done = [&](const auto& results, VLError error) {
                                   EXPECT_EQ(error, VLError());
                                   for (const auto& result : results) found.Add(result.fontId);
                                 }});
        },
        kRounds);
    const auto ids = found.Await(2 * kRounds);
    EXPECT_EQ(std::ranges::count(ids, "nb-a2-v1"), kRounds);
    EXPECT_EQ(std::ranges::count(ids, "nb-a4-v1"), kRounds);
  }
  {
    SCOPED_TRACE("the downloads that are abandoned");
    // Two threads abort while the loop starts and joins downloads, and while the service answers: each requester
    // hears once, of its font or of the abort, and may ask again.
    const auto abort = [&] {
      adapter.AbortAllPendingTasks();
      adapter.Downloads().AbandonPendingDownloads();
    };
    // Until the loop has taken every request, so that the aborts meet its work.
    const auto abortFromTwoThreads = [&] {
      std::atomic<bool> taken = false;
      TaskExecution({[&] { taken = true; }, VLTaskPriority::kLow});
      test::OnTwoThreadsAtOnce(
          [&](int) {
            while (!taken) abort();
          },
          1);
      abort();
    };
    service->Hold(RequestKind::kFont);
    const std::vector<VLFont> fonts = {Family("Family 1").GetNthFont(1), Family("Family 2").GetNthFont(1),
                                       Family("Family 3").GetNthFont(1)};
    constexpr std::size_t kRequests = 2;  // The second joins the first.
    for (std::size_t round = 1; round <= 3; ++round) {
      for (const VLFont& font : fonts) {
        for (std::size_t request = 0; request < kRequests; ++request) Request(font);
      }
      abortFromTwoThreads();
      EXPECT_THAT(answers.All(), SizeIs(round * kRequests * fonts.size()));
      EXPECT_THAT(answers.All(), Each(testing::Field(&FontEvent::status, VLFontDictStatus::kFailed)));
    }
    service->Release(RequestKind::kFont);
    answers.Clear();
    for (const VLFont& font : fonts) Request(font);
    // Abandoned without an abort of the client, until every requester has heard, so that the service's answers come
    // meanwhile.
    test::OnTwoThreadsAtOnce(
        [&](int) {
          while (answers.All().size() < fonts.size()) adapter.Downloads().AbandonPendingDownloads();
        },
        1);
    AwaitLoop();
    EXPECT_THAT(answers.All(), SizeIs(fonts.size()));
  }
  {
    SCOPED_TRACE("the pending syncs that are taken back");
    // A pending sync that was taken back is not settled from the folders at its deadline. One thread stands for the
    // loop, which records a pending sync as it asks, while both take it back.
    service->Hold(RequestKind::kSync);
    VLFont regular = Family("Family 1").GetNthFont(0);
    regular.Sync(true, true);
    AwaitRequests(RequestKind::kSync, 1);
    const FontPtr font = FontRepo::GetInstance()->GetFont(".a1");
    ASSERT_TRUE(font);
    test::OnTwoThreadsAtOnce([&](int thread) {
      if (thread == 0) adapter.Syncs().SyncFont(font, true);
      adapter.Syncs().RemovePendingSync(font);
    });
    test::OnTwoThreadsAtOnce([&](int) { adapter.Syncs().RemovePendingSync(font); }, 1);
    AwaitRequests(RequestKind::kSync, 1 + 20);
    AwaitLoop();
    os::AdvanceClocks(121s);
    AwaitLoop();
    EXPECT_EQ(regular.GetSyncStatus(), VLFontSyncStatus::kSyncing);
    service->Release(RequestKind::kSync);
  }
}

}  // namespace
}  // namespace vl
