/*
 * Tests the background loop, its MainLoopRunner, the async jobs and the folder watcher. Posted
 * events and timers run on the loop's thread, which the first post starts and which holds its work
 * until a service is attached. Tasks leave marks in a journal or in atomic counters, and the tests
 * wait on those or on counted passes. Timers follow clocks that os::AdvanceClocks moves by hand,
 * while sleeps and the steady clock go by real time.
 */
#include <atomic>
#include <chrono>

#include "fixtures.h"
#include "runtime/async_jobs.h"
#include "runtime/dir_watcher.h"
#include "runtime/task_execution.h"

namespace vl {
namespace {

using enum VLTaskPriority;

// The loop's thread writes the counters while the test reads them, hence the atomics. The loop
// calls ExpirePendingSyncRequests as it passes, so that count measures its progress.
struct CountingService final : LoopService {
  void InitialUpdateCache() override {}
  bool StartServiceClient() override { return true; }
  bool RefreshFavorites() override {
    if (!keepsFavorites) return false;
    ++favoritesRequests;
    return true;
  }
  void ExpirePendingSyncRequests() override { ++passes; }
  void AbortAllPendingTasks() override { ++aborts; }

  std::atomic<bool> keepsFavorites = true;
  std::atomic<int> favoritesRequests = 0, passes = 0, aborts = 0;
};

class VellocLoop : public VellocTest {
 protected:
  // Runs before service and ran are destroyed: the loop and the jobs may still hold tasks that use
  // them, so both are brought to an end first. Some tests have already ended the loop.
  ~VellocLoop() override {
    if (!IsVLBackgroundTerminated()) SafeTerminateVLBackgroundThread();
    WaitForAsyncJobs();
  }

  Task Note(int value) {
    return [this, value] { ran.Add(value); };
  }

  /// What was posted before waits until then.
  void StartLoop() {
    AttachLoopService(service);
    // The empty event makes sure that there is a thread even if the test has posted nothing; low
    // priority keeps it behind the test's own events.
    TaskExecution({[] {}, kLow});
  }

  void AwaitPasses() const {
    // The first count may come from a pass already under way. The second and third come from later
    // passes, so at least one whole pass lies in between.
    const int target = service->passes + 3;
    EXPECT_TRUE(Eventually([&] { return service->passes >= target; }));
  }

  const std::shared_ptr<CountingService> service = std::make_shared<CountingService>();
  Journal<int> ran;
};

TEST_F(VellocLoop, RunsEventsByPriorityThenInOrderAndSurvivesTheirExceptions) {
  TaskExecution({Note(0), kLow});
  TaskExecution({Note(2), kHigh});
  TaskExecution({[] { throw std::runtime_error("broken"); }, kHigh});
  TaskExecution({Note(1), kNormal});
  TaskExecution({Note(11), kNormal});
  StartLoop();
  EXPECT_THAT(ran.Await(4), ElementsAre(2, 1, 11, 0));
}

TEST_F(VellocLoop, TimersFireOnceWhenDueAndTheLastPostedFirst) {
  StartLoop();
  // The two timers that share a due time run in reverse order of posting, so 1 comes before 2
  // although it was posted later.
  TaskExecution(Note(3), 2s);
  TaskExecution(Note(2), 1s);
  TaskExecution(Note(1), 1s);
  os::AdvanceClocks(999ms);
  AwaitPasses();
  EXPECT_THAT(ran.All(), IsEmpty());
  os::AdvanceClocks(1ms);
  AwaitPasses();
  EXPECT_THAT(ran.All(), ElementsAre(1, 2));
  os::AdvanceClocks(1s);
  EXPECT_THAT(ran.Await(3), ElementsAre(1, 2, 3));
}

TEST_F(VellocLoop, TheGateHoldsWorkButNotTermination) {
  TaskExecution({[this] {
    SetLoopGateOpen(false);
    ran.Add(1);
  }});
  TaskExecution({Note(2)});
  StartLoop();
  ran.Await(1);
  std::this_thread::sleep_for(50ms);
  EXPECT_THAT(ran.All(), ElementsAre(1));

  // Posted with the gate closed, this waits behind 2. Once the gate opens, 2 and 3 run, and 3
  // closes it again, so 4 is still queued at the termination and never runs.
  TaskExecution({[this] {
    SetLoopGateOpen(false);
    ran.Add(3);
  }});
  TaskExecution({Note(4)});
  SetLoopGateOpen(true);
  ran.Await(3);
  SafeTerminateVLBackgroundThread();
  EXPECT_THAT(ran.All(), ElementsAre(1, 2, 3));
}

TEST_F(VellocLoop, AnUpdateDiscardsQueuedAndNewWorkAndSaysSo) {
  // The third member runs in place of an event that is discarded: 1 gives -1, and 3, refused
  // during the update, gives -3. The timer has no such task, so 2 vanishes silently.
  TaskExecution({Note(1), kNormal, Note(-1)});
  TaskExecution(Note(2), 0s);
  AttachLoopService(service);
  SafeUpdateLoopRunnerState(MainLoopRunner::State::UpdateInProgress);
  TaskExecution({Note(3), kNormal, Note(-3)});
  SafeUpdateLoopRunnerState(MainLoopRunner::State::Normal);
  TaskExecution({Note(4), kLow});
  EXPECT_THAT(ran.Await(3), ElementsAre(-1, -3, 4));
  EXPECT_EQ(service->aborts, 1);
}

TEST_F(VellocLoop, AsksForFavoritesEvery7200SecondsOfUpTime) {
  StartLoop();
  // Added up, 7199 s bring no request, 7200 s the first, 14400 s no other and 14401 s the second,
  // which thus comes only when more than 7200 s have passed since the first.
  for (const auto& [step, requests] : {std::pair(7199s, 0), {1s, 1}, {7200s, 1}, {1s, 2}}) {
    os::AdvanceClocks(step);
    AwaitPasses();
    EXPECT_EQ(service->favoritesRequests, requests);
  }
}

// A cache mode without favourites does not use up the interval: they follow as soon as a mode keeps them.
TEST_F(VellocLoop, AnIntervalWithoutFavoritesIsNotCounted) {
  service->keepsFavorites = false;
  StartLoop();
  os::AdvanceClocks(7201s);
  AwaitPasses();
  service->keepsFavorites = true;
  AwaitPasses();
  EXPECT_EQ(service->favoritesRequests, 1);
}

TEST_F(VellocLoop, RefusesToJoinItself) {
  TaskExecution({[this] {
    // A thread that joins itself gets std::system_error. The stop is noted all the same, so the
    // journal receives 1, and the later call from the test's thread does the join.
    EXPECT_THROW(SafeTerminateVLBackgroundThread(), std::system_error);
    ran.Add(IsVLBackgroundTerminated());
  }});
  StartLoop();
  EXPECT_THAT(ran.Await(1), ElementsAre(1));
  SafeTerminateVLBackgroundThread();
}

// A stop that meets the loop asleep would end it sooner, so each of several terminations is timed.
TEST_F(VellocLoop, TheThreadEndsNoSoonerThanOnePassIntervalAfterTheStop) {
  for (int round = 0; round < 5; ++round) {
    StartLoop();
    AwaitPasses();
    const auto stopped = std::chrono::steady_clock::now();
    SafeTerminateVLBackgroundThread();
    EXPECT_GE(std::chrono::steady_clock::now() - stopped, 10ms) << "round " << round;
  }
}

TEST_F(VellocLoop, WaitingForJobsCoversTheJobsTheyStartButNotTheCaller) {
  // The sleeps keep the outer job running when the wait begins and the inner one when the outer
  // ends, so the wait has to take in both.
  StartAsyncJob([this] {
    std::this_thread::sleep_for(20ms);
    StartAsyncJob([this] {
      std::this_thread::sleep_for(20ms);
      ran.Add(1);
      throw std::runtime_error("dropped");
    });
  });
  WaitForAsyncJobs();
  EXPECT_THAT(ran.All(), ElementsAre(1));

  StartAsyncJob([this] {
    // Were the calling job counted too, it would wait for itself for ever.
    WaitForAsyncJobs();
    ran.Add(2);
  });
  EXPECT_THAT(ran.Await(2), ElementsAre(1, 2));
}

TEST_F(VellocLoop, AWatcherReportsChangesInOrderAndIgnoresAMissingFolder) {
  Journal<std::string> paths;
  const auto note = [&](const std::vector<ChangeEntry>& changes) {
    for (const ChangeEntry& change : changes) paths.Add(change.filePath);
  };
  os::CreateDirectories(folder / "watched");
  {
    const DirWatcher watcher(folder / "watched/", note), missing(folder / "missing/", note);
    // This folder did not exist when its watcher was made; the last check shows that a later file
    // there goes unreported.
    test::WriteFile(folder / "missing/late", "");
    test::WriteFile(folder / "watched/first", "");
    test::WriteFile(folder / "watched/𝔰econd", "");
    EXPECT_TRUE(Eventually([&] { return std::ranges::count(paths.All(), folder / "watched/𝔰econd") != 0; }));
  }
  WaitForAsyncJobs();
  EXPECT_EQ(paths.All().front(), folder / "watched/first");
  EXPECT_THAT(paths.All(), Each(HasSubstr("/watched/")));
}

// Two threads post and take events and timers at once: each event is run or handed back once, none is lost.
TEST_F(VellocLoop, ARunnerTakesCallsFromTwoThreadsAtOnce) {
  MainLoopRunner runner;
  constexpr int kPosts = 10, kRounds = 20;
  std::atomic<int> events = 0, timers = 0;
  test::OnTwoThreadsAtOnce(
      [&](int thread) {
        for (int post = 0; post < kPosts; ++post) {
          VLEvent event{[&] { ++events; }, post % 2 ? kHigh : kLow};
          EXPECT_TRUE(runner.AddEvent(event));
          runner.AddTimedEvent([&] { ++timers; }, 0s);
        }
        runner.SetState(MainLoopRunner::State::Normal);
        runner.SetGateOpen(true);
        if (thread == 1) {
          // Cleared events are handed back without being run, so running them here keeps the total
          // at 2 * 20 * 10 = 400.
          for (const VLEvent& event : runner.ClearQueues()) event.mTask();
        }
        while (const Task task = runner.GetNextEvent()) task();
        while (const Task task = runner.TakeDueTimer()) task();
      },
      kRounds);
  EXPECT_EQ(events, 2 * kRounds * kPosts);
  EXPECT_LE(timers, 2 * kRounds * kPosts);  // A clearing drops the timers.
  EXPECT_FALSE(runner.GetNextEvent());
  EXPECT_FALSE(runner.TakeDueTimer());
}

// Two threads post to the loop, open its gate and start and end updates at once: each event runs, or is discarded
// and says so, exactly once.
TEST_F(VellocLoop, TheLoopTakesCallsFromTwoThreadsAtOnce) {
  StartLoop();
  constexpr int kPosts = 2, kRounds = 10;
  std::atomic<int> ran = 0, discarded = 0;
  test::OnTwoThreadsAtOnce(
      [&](int) {
        for (int post = 0; post < kPosts; ++post) TaskExecution({[&] { ++ran; }, kHigh, [&] { ++discarded; }});
        TaskExecution([] {}, 0s);
        SetLoopGateOpen(true);
        AttachLoopService(service);
        SafeUpdateLoopRunnerState(MainLoopRunner::State::UpdateInProgress);
        // Whether this runs or is discarded depends on how the two threads' updates overlap; only
        // the sum is fixed, here 2 * 10 * 3 = 60.
        TaskExecution({[&] { ++ran; }, kNormal, [&] { ++discarded; }});
        SafeUpdateLoopRunnerState(MainLoopRunner::State::Normal);
        EXPECT_FALSE(IsVLBackgroundTerminated());
      },
      kRounds);
  EXPECT_TRUE(Eventually([&] { return ran + discarded == 2 * kRounds * (kPosts + 1); }))
      << ran << " ran and " << discarded << " were discarded";
  EXPECT_EQ(service->aborts, 2 * kRounds);
  AwaitPasses();  // Each runs an event that is left, if one were run twice.
  EXPECT_EQ(ran + discarded, 2 * kRounds * (kPosts + 1));
}

// The first posts of two threads start one thread for the loop, and posts that meet a termination are run before it
// or not at all.
TEST_F(VellocLoop, TheFirstPostsAndATerminationTakeCallsFromTwoThreadsAtOnce) {
  std::atomic<int> ran = 0;
  constexpr int kRounds = 10;
  for (int round = 1; round <= kRounds; ++round) {
    AttachLoopService(service);
    test::OnTwoThreadsAtOnce(
        [&](int thread) {
          if (thread == 0) TaskExecution({[&] { ++ran; }});
          TaskExecution([&] { ++ran; }, 0s);
          SetLoopGateOpen(true);
          if (thread == 1) TaskExecution({[&] { ++ran; }});
        },
        1);
    // A round adds four: one event and one timer from either thread.
    EXPECT_TRUE(Eventually([&] { return ran == 4 * round; })) << ran << " in round " << round;
    test::OnTwoThreadsAtOnce(
        [&](int thread) {
          if (thread == 0) return SafeTerminateVLBackgroundThread();
          for (int post = 0; post < 5; ++post) {
            TaskExecution({[&] { ++ran; }, kNormal, [&] { ++ran; }});
            SetLoopGateOpen(true);
          }
        },
        1);
    EXPECT_TRUE(IsVLBackgroundTerminated());
    ran = 4 * round;  // The posts that met the termination may or may not have run.
  }
  // Gives a loop thread that had outlived its termination the time to show itself by counting past
  // 40.
  std::this_thread::sleep_for(30ms);
  EXPECT_EQ(ran, 4 * kRounds);
}

}  // namespace
}  // namespace vl
