// The cloud-font client under abuse. STRESS_ROUNDS and STRESS_SEED give the long forms (docs/STRESS.md).

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <random>

#include "folvane/fontmenu/font_menu_prefs.h"
#include "folvane/object/event_loop.h"
#include "folvane/object/host_session.h"
#include "mirrant/sync_service.h"
#include "os/process.h"
#include "storage/engine_fonts.h"
#include "velloc/fixtures.h"

namespace vl {
namespace {

using enum VLStatusCode;

// Abuses the client with calls in random order, killed processes and failing writes, and then
// demands that the next start is sound. Stress holds what the fixtures share: the seeded
// generator, the expected font bytes, and the checks for a whole start and whole fonts. LifeCycle
// runs two threads in this process, Killed lets three processes share one cache and kills one of
// them, and DiskFaults fails the writes of a cold start one after the other. The last two do their
// library work in child processes, so this process never carries its state over.
constexpr unsigned kSecondsUntilHang = 120;
constexpr std::uint32_t kCacheModes[] = {cache_mode::kCloudFonts, cache_mode::kUsedFonts};

int Setting(const char* name, int fallback) {
  const auto text = os::GetEnvironment(name);
  return text ? std::stoi(*text) : fallback;
}

class Stress : public LibraryTest {
 protected:
  Stress() {
    for (const auto& font : Fonts(3)) fontNames.push_back(font.postScriptName);
  }

  /// `SIGALRM` ends a round that hangs.
  static void ForEachRound(int shortForm, const std::function<void()>& play) {
    // The first failure ends the loop, so later rounds do not bury its trace.
    for (int round = 0; round < Setting("STRESS_ROUNDS", shortForm) && !HasFailure(); ++round) {
      SCOPED_TRACE("round " + std::to_string(round));
      // Each call replaces the pending alarm, so every round gets the full time for itself.
      alarm(kSecondsUntilHang);
      play();
    }
    // Cancels the last alarm, which would otherwise end the process during a later test.
    alarm(0);
  }

  void StartAndAwaitCatalogue() {
    Initialize();
    AwaitStatus(Done_Initialized);
  }

  /// Every font comes whole, and so does every file that the cache has for one.
  void ExpectASoundStart() {
    StartAndAwaitCatalogue();
    for (const auto& [name, font] : Find(fontNames, VLFontOperationMode::kFetch).first) {
      ASSERT_TRUE(Eventually([&] { return font.IsReady(); })) << name;
      EXPECT_TRUE(StreamFont(font.GetSharvelFontDict()) == fontBytes) << name;
      EXPECT_TRUE(test::Contents(font.GetFontFilePath()) == fontBytes) << name;
    }
    // No error at all is tolerated here, so a caller that provoked some must clear the list first.
    EXPECT_THAT(errors.All(), IsEmpty());
    Terminate();
  }

  /// A purge may have taken the data away, but never a part of it.
  void ExpectWholeFontsOnly() {
    for (const auto& [name, font] : Find(fontNames).first) {
      if (const SVBaseRef dictionary = font.GetSharvelFontDict()) {
        const std::string bytes = StreamFont(dictionary);
        // Empty means purged and is accepted; anything else must equal the original byte for byte,
        // so a truncated font fails.
        EXPECT_TRUE(bytes.empty() || bytes == fontBytes) << name;
      }
    }
  }

  std::mt19937 random{static_cast<unsigned>(Setting("STRESS_SEED", 1))};
  std::vector<std::string> fontNames;
  const std::string fontBytes = test::Contents(Fonts(1)[0].file);
};

class LifeCycle : public Stress {
 protected:
  /// Every step once, in any order.
  void PlayRound(std::mt19937 dice) {
    const auto oneOf = [&]<class T>(std::initializer_list<T> values) { return values.begin()[dice() % values.size()]; };
    // The index is 0 to 2 whether or not a catalogue is loaded, so asking for a family too early
    // is part of the test.
    const auto family = [&] { return VLGetExploreFonts().GetNthFontFamily(dice() % 3); };
    // Waits up to 149 ms for the library and goes on either way, so the next step may meet it half
    // loaded.
    const auto mayLoad = [&] { (void)Eventually(IsVlReady, dice() % 150 * 1ms); };
    // A copy, because both threads run this and each sets its own cache mode.
    InitParams own = params;
    // Naming one mode twice gives it two chances in three.
    own.cacheModeBits = oneOf({cache_mode::kCloudFonts, cache_mode::kCloudFonts, cache_mode::kUsedFonts});

    std::vector<std::function<void()>> steps{
        [&] { Join(own), mayLoad(); },
        [&] { Join(own), mayLoad(), family().Sync(true); },
        [&] { VLRefresh("token"), mayLoad(); },
        [&] { VLPause(dice() % 2); },
        [&] { VLResume(dice() % 2); },
        [&] { dice() % 2 ? family().UnSync(true) : family().GetNthFont(1).Sync(true, true); },
        [&] { dice() % 2 ? family().AddToFavorites(true) : family().RemoveFromFavorites(true); },
        [&] {
          VLFindFonts(
              fontNames, [](auto&&...) {}, {}, VLFontOperationMode::kDownload, VLTaskPriority::kHigh);
        },
        [&] {
          VLPurgeCacheTask(oneOf({VLPurgeKind::kDisk, VLPurgeKind::kMemory, VLPurgeKind::kEverything}), {});
        },
        [&] {
          os::AdvanceClocks(oneOf({1min, 180min, 1500min}));
        },
        [&] { Leave(); },
        [&] {
          using enum RequestKind;
          // A failure waits for the next request of its kind, which may never come in this round;
          // it then strikes in a later one.
          service->FailNext(
              oneOf({kInitialize, kCdnDetails, kCatalog, kFont, kSync, kSetFavorite, kFavoritePage, kBulkFind}),
              oneOf({ErrorKind::kOffline, ErrorKind::kUnreachable, ErrorKind::kInvalidToken}));
          if (dice() % 4 == 0) service->AnswerNextWith(oneOf({kCatalog, kFont}), "garbage");
        }};
    std::ranges::shuffle(steps, dice);
    for (const auto& step : steps) {
      step();
      std::this_thread::sleep_for(dice() % 8 * 1ms);
    }
  }

  void Join(const InitParams& own) {
    std::string id = VLInitialize(own);
    // The lock covers the list but not the library call, as otherwise the two threads could not be
    // inside VLInitialize together.
    const std::scoped_lock lock(mClientMutex);
    if (!id.empty()) mClientIds.push_back(std::move(id));
  }

  void Leave() {
    const auto takeIds = [&] {
      const std::scoped_lock lock(mClientMutex);
      // Taking the whole list in one step means that each id is terminated once, even if both
      // threads leave at the same time. The terminating itself happens without the lock.
      return std::exchange(mClientIds, {});
    };
    for (const std::string& id : takeIds()) VLTerminate(id);
  }

 private:
  std::mutex mClientMutex;
  std::vector<std::string> mClientIds;
};

TEST_F(LifeCycle, TwoThreadsCallInAnyOrderWhileTheServiceFails) {
  params.fontCallback = [](void*, int, const VLFont& font, const VLError& error, VLFontDictStatus) {
    // Invalid tokens are among the failures that the rounds inject, and this is how the client
    // gets a new one.
    if (error.code == VLErrorCode::Error_AuthTokenInvalid) VLRefresh("token");
    return static_cast<bool>(font.GetSharvelFontDict());
  };
  {
    const mirrant::SyncService sync(*service, params.userID);
    ForEachRound(8, [&] {
      // The seed is drawn while the lambda is built, still on this thread, so the shared generator
      // is never used by two threads. The jthread joins at the end of the round.
      const std::jthread other([this, seed = random()] { PlayRound(std::mt19937(seed)); });
      PlayRound(std::mt19937(random()));
    });
    // The steps are shuffled, so a Leave may have come before a Join and left clients behind. They
    // must go before the status is checked.
    Leave();
  }
  EXPECT_EQ(GetVlStatus(), Uninitialized);
  EXPECT_THAT(LockFiles(), IsEmpty());
  // Adding 0uL turns the signed count into an unsigned long to suit the format.
  std::printf("%zu catalogues loaded, %zu errors reported\n",
              std::ranges::count(statuses.All(), Done_Initialized) + 0uL, errors.All().size());

  service.emplace(Fonts(3));  // Without the failures that are still waiting.
  errors.Clear();
  ExpectASoundStart();
}

class Killed : public Stress {
 protected:
  static constexpr const char* kSampleText = "Set before anything was killed";

  /// Stores the catalogue, fonts and preferences over and over, until it is told to stop.
  void Work() {
    // A forked child does not inherit a pending alarm, so each worker sets its own.
    alarm(kSecondsUntilHang);
    HostSession host(folder.Path());
    host.Start();
    StartAndAwaitCatalogue();
    // The check comes last, so a worker finishes at least one cycle even if it is told to stop
    // early.
    do {
      Find(fontNames, VLFontOperationMode::kDownload);
      for (int i = 0; i < 8; ++i) {
        ChangeFontMenuPrefs([](FontMenuValues& values) { ++values.recentFontsShown; });
        // Eight steps of 250 ms move the clocks on by two seconds while only about 80 ms really
        // pass, so delayed work comes due quickly.
        os::AdvanceClocks(250ms);
        event_loop::RunDueWork();
        std::this_thread::sleep_for(10ms);
      }
      ExpectWholeFontsOnly();
      // With the files gone, the next cycle has to download and store the fonts again, which keeps
      // the writes coming.
      VLPurgeCacheTask(VLPurgeKind::kDisk, {});
      AwaitLoop();
      VLRefresh("token");
      AwaitStatus(Done_Initialized);
    } while (!os::Exists(folder / "stop"));
    Terminate();
  }

  /// It dies after a while or at one of its writes, with that write's locks held: whichever comes first.
  void StartAndKillAWorker() {
    const auto lifetime = random() % 400 * 1ms;
    // Writes of several threads ask at once.
    std::atomic<int> writesLeft = 1 + random() % 30;
    // Output still in the buffers would be copied by fork and could appear twice.
    std::fflush(nullptr);
    const pid_t victim = fork();
    ASSERT_NE(victim, -1);
    if (victim == 0) {
      const os::WriteFaults fatal([&](const std::string&) {
        // SIGKILL cannot be caught and runs no destructors, so nothing is tidied up on the way
        // out.
        if (--writesLeft == 0) raise(SIGKILL);
        return std::error_code();
      });
      Work();
      // Reached only if the worker was not killed in time. It skips the exit handlers copied from
      // the parent, and the check on the status below then fails.
      _exit(1);
    }
    std::this_thread::sleep_for(lifetime);
    // The child may have died at a write already. Until waitpid collects it, its process id is not
    // reused, so the signal cannot hit a stranger.
    kill(victim, SIGKILL);
    int status = 0;
    waitpid(victim, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  }

  void WithPreferences(const std::function<void()>& use) const {
    const ChildProcess process([&] {
      HostSession host(folder.Path());
      host.Start();
      use();
    });
  }
};

TEST_F(Killed, OneOfThreeProcessesOnACacheAndTheNextStartIsSound) {
  WithPreferences([] { ChangeFontMenuPrefs([](FontMenuValues& values) { values.sampleText = kSampleText; }); });
  ForEachRound(4, [&] {
    // Set before the workers are forked, so that all three share the same mode.
    params.cacheModeBits = kCacheModes[random() % std::size(kCacheModes)];
    // About half of the rounds start from an empty cache, the others from what the last round
    // left.
    if (random() % 2) os::RemoveTree(cacheFolder);
    // A stop file from the round before would end the workers after a single cycle.
    os::RemoveFile(folder / "stop");
    {
      const ChildProcess first([&] { Work(); });
      const ChildProcess second([&] { Work(); });
      StartAndKillAWorker();
      // Must come inside this block: the two workers run until the file exists, and the code after
      // the block counts on both having ended.
      Signal("stop");
    }
    WithPreferences([&] {
      // The workers change a different preference, so this value has to survive every rewrite of
      // the file.
      EXPECT_EQ(GetFontMenuPrefs().sampleText.Utf8(), kSampleText);
      ExpectASoundStart();
    });
  });
}

class DiskFaults : public Stress, public testing::WithParamInterface<std::tuple<std::uint32_t, bool>> {
 protected:
  /// A font arrives whole, or its caller hears that it does not.
  void StartAndDownload() {
    StartAndAwaitCatalogue();
    const VLFont font = Find({"Family1-Bold"}, VLFontOperationMode::kFetch).first.at(0).second;
    const FontEvent answer = answers.Await(1).at(0);
    if (answer.status == VLFontDictStatus::kAdded) {
      EXPECT_TRUE(StreamFont(font.GetSharvelFontDict()) == fontBytes);
    } else {
      // A font that did not arrive must come with a reason; a silent failure is not accepted.
      EXPECT_NE(answer.error.code, VLErrorCode::Error_None);
    }
    VLFont(font).MarkFontUsed("document", VLFontUseOperation::kApply);
    AwaitLoop();
    Terminate();
  }

  void ChangePreferences(const KvString& sampleText) const {
    // The session ends with this function, so writes made while it closes still fall within the
    // caller's faults.
    HostSession host(folder.Path());
    host.Start();
    ChangeFontMenuPrefs([&](FontMenuValues& values) { values.sampleText = sampleText; });
  }
};

TEST_P(DiskFaults, AtEachWriteOfAColdStartLeaveNothingThatTheNextStartBelieves) {
  const auto [cacheMode, staysFull] = GetParam();
  params.cacheModeBits = cacheMode;
  int failing = 0;
  // Pass n fails write n on an empty folder, and the marker tells whether there was such a write.
  // If a cold start makes 6 writes, passes 1 to 6 leave the marker, pass 7 does not, and the loop
  // ends with failing at 7.
  for (bool reached = true; reached && !HasFailure(); reached = os::Exists(folder / "reached")) {
    SCOPED_TRACE("write " + std::to_string(++failing));
    os::RemoveTree(folder.Path());
    ChildProcess([&] {
      // Written before the faults begin, so there is an older value for a failed save to fall back
      // on.
      ChangePreferences("old");
      std::atomic<int> writes = 0;
      {
        const os::WriteFaults faults([&](const std::string&) {
          // With failing at 3, either write 3 alone fails, like a passing shortage, or write 3 and
          // all after it do, like a disk that stays full.
          const bool fails = ++writes == failing || (staysFull && writes > failing);
          return fails ? std::make_error_code(std::errc::no_space_on_device) : std::error_code();
        });
        StartAndDownload();
        ChangePreferences("new");
      }
      // Placed after the faults have ended, so that the marker can neither fail nor be counted.
      if (writes >= failing) Signal("reached");
    });
    ChildProcess([&] {
      HostSession host(folder.Path());
      host.Start();
      // A failed save may lose the change, but it must not leave the default or a broken value.
      EXPECT_THAT(GetFontMenuPrefs().sampleText.Utf8(), testing::AnyOf("old", "new"));
      ExpectASoundStart();
    });
  }
  std::printf("%d writes failed in turn\n", failing - 1);
  // The last pass fails nothing, so more than 4 passes mean at least 4 writes, one for each thing
  // named in the message.
  EXPECT_GT(failing, 4) << "the catalogue, its record, a font and the preferences are all written";
}

// Two cache modes times two kinds of shortage make four runs.
INSTANTIATE_TEST_SUITE_P(Stress, DiskFaults, testing::Combine(testing::ValuesIn(kCacheModes), testing::Bool()));

}  // namespace
}  // namespace vl
