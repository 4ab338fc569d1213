/*
 * Calls the activation manager's callbacks directly and checks its two duties: refreshing the
 * access after errors and counting changes in seeds. The shared base sets up data folder, service,
 * library and manager, in that order, and takes them down again. One fixture keeps the library's
 * reports away from the manager and watches for new starts; the other connects the two, and must
 * wait for the library to fall silent before it compares counts.
 */
#include <gtest/gtest.h>

#include <optional>
#include <thread>

#include "activation_mgr.h"
#include "nimbra/fonts.h"
#include "nimbra/service.h"
#include "os/controls.h"
#include "support/test_support.h"
#include "zut/client.h"

namespace {

using Manager = CloudFontActivationMgr;

/// The manager and the library without a host, on a service that offers `fonts`.
class ManagerAndLibrary : public testing::Test {
 protected:
  explicit ManagerAndLibrary(std::vector<nimbra::OfferedFont> fonts) {
    // Before the service, which keeps its records in the data folder.
    os::SetDataFolder(folder_.Path());
    service_.emplace(std::move(fonts));
    EXPECT_TRUE(ZutInit(GRUser::Instance().GetProcFetcher()));
    Manager::EnsureInstance();
  }

  // The client goes first, since its callbacks lead to the manager, then the manager, then the
  // library. A test may have destroyed the manager already, so DestroyInstance has to bear a
  // second call.
  ~ManagerAndLibrary() override {
    vl::VLTerminate(id_);
    Manager::DestroyInstance();
    ZutTerminate();
  }

  /// With the callbacks of `params` and a user of its own.
  void Start(vl::InitParams params) {
    params.trackingID = "t";
    params.userID = "u";
    params.accessToken = "a";
    // The destructor ends the client by this identifier, so a second Start in one test would leave
    // the first client running.
    id_ = vl::VLInitialize(params);
  }

  nimbra::Service& Service() { return *service_; }

 private:
  // Declared before the service, so it is destroyed after it and the records' folder outlasts
  // their user.
  test::TempFolder folder_;
  std::optional<nimbra::Service> service_;
  std::string id_;
};

/// A refresh shows as a new start of the library.
class CloudCallbacks : public ManagerAndLibrary {
 protected:
  CloudCallbacks() : ManagerAndLibrary({}) {
    Service().Hold(nimbra::RequestKind::kCdnDetails);
    // The callback holds its own share of the counter, because starts_ is destroyed before the
    // base destructor ends the client. None of the manager's callbacks are passed, so the manager
    // hears just what a test reports.
    Start({.statusCallback = [starts = starts_](void*, vl::VLStatusCode status, const vl::VLError&) {
      *starts += status == vl::VLStatusCode::Working_Initializing;
      return true;
    }});
  }

  // The difference is taken without waiting, so a start has to show before the report returns.
  int RefreshesBy(int times, const std::function<void()>& report) {
    const int before = *starts_;
    for (int i = 0; i < times; ++i) report();
    return *starts_ - before;
  }

 private:
  std::shared_ptr<std::atomic<int>> starts_ = std::make_shared<std::atomic<int>>(0);
};

auto FontReport(vl::VLErrorCode code) {
  return [code] { Manager::FontCallback(nullptr, 0, {}, {code}, vl::VLFontDictStatus::kFailed); };
}

// Captures by value, as the report runs after this function has returned.
auto StatusReport(vl::VLStatusCode status, bool fatal, vl::VLErrorCode code = vl::VLErrorCode::Error_None) {
  return [=] { Manager::StatusCallback(nullptr, status, {.code = code, .fatal = fatal}); };
}

TEST_F(CloudCallbacks, TheTokenIsRefreshedThreeTimesBetweenSuccessesAndNeverWhileShuttingDown) {
  const auto badToken = FontReport(vl::VLErrorCode::Error_AuthTokenInvalid);
  const auto fatalError = StatusReport(vl::VLStatusCode::Error_Encountered, true);
  EXPECT_EQ(RefreshesBy(1, StatusReport(vl::VLStatusCode::Error_Encountered, false)), 0);
  for (int round = 0; round < 2; ++round) {
    // Of four reports in a row three refresh and the fourth is ignored. Bad tokens and fatal
    // errors have separate allowances, or the next line would find nothing left.
    EXPECT_EQ(RefreshesBy(4, badToken), 3);
    EXPECT_EQ(RefreshesBy(4, fatalError), 3);
    FontReport(vl::VLErrorCode::Error_None)();
    StatusReport(vl::VLStatusCode::Done_Initialized, false)();
  }

  // The last round ended with both successes, so the allowances are full and the zero below is due
  // to this flag.
  Manager::GetInstance()->shuttingDown = true;
  EXPECT_EQ(RefreshesBy(1, badToken) + RefreshesBy(1, fatalError), 0);
}

TEST_F(CloudCallbacks, AFullDiskIsNoReasonToRefresh) {
  // Each refresh would end well and so restore the allowance, before the next write failed again.
  const auto diskFull = StatusReport(vl::VLStatusCode::Error_Encountered, true, vl::VLErrorCode::Error_DiskWriteFailed);
  EXPECT_EQ(RefreshesBy(2, diskFull), 0);
  // The same fatal status without the disk error does refresh, so the zero above was not a spent
  // allowance.
  EXPECT_EQ(RefreshesBy(1, StatusReport(vl::VLStatusCode::Error_Encountered, true)), 1);
}

TEST_F(CloudCallbacks, NothingIsCountedBeforeTheFirstFontSetNorWithoutAManager) {
  Manager::FamilyCallback(nullptr, 0, {}, {});
  FontReport(vl::VLErrorCode::Error_None)();
  EXPECT_EQ(Manager::GetFamilySeed(), -1);
  EXPECT_EQ(Manager::GetFontSeed(), -1);

  Manager::FontSetCallback(nullptr, {});
  FontReport(vl::VLErrorCode::Error_None)();
  EXPECT_EQ(Manager::GetFontSetSeed(), 0);
  // From -1 the one report without an engine font leads to 0; the report made before the font set
  // left no trace.
  EXPECT_EQ(Manager::GetFontSeed(), 0);

  Manager::DestroyInstance();
  Manager::FontSetCallback(nullptr, {});
  EXPECT_EQ(Manager::GetFontSetSeed(), -1);
}

/// The manager hearing the library, which offers one family of one style.
class CloudFontCounters : public ManagerAndLibrary {
 protected:
  CloudFontCounters()
      : ManagerAndLibrary(nimbra::GenerateFonts(1, 1, nimbra::PackagedFontFolders()[1] + "/ComicNeue-Regular.otf")) {
    Start({.fontSetCallback = Manager::FontSetCallback,
           .familyCallback = Manager::FamilyCallback,
           .fontCallback = Manager::FontCallback,
           .statusCallback = Manager::StatusCallback});
  }

  /// The display font, once it is stored and the library has said so.
  static vl::VLFont StoredDisplayFont() {
    const auto settled = [seed = Manager::GetFontSeed()]() mutable {
      const vl::VLFontSet set = vl::VLGetExploreFonts();
      if (Manager::GetFontSetSeed() < 0 || set.GetNumFontFamilies() == 0 ||
          !set.GetNthFontFamily(0).GetDisplayFont().GetSharvelFontDict())
        return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      // Compares the seed of the previous pass with the present one and keeps the new value for
      // the next pass. It holds once no callback has counted in between, and the test needs that,
      // since a late one would spoil its exact sums.
      return std::exchange(seed, Manager::GetFontSeed()) == Manager::GetFontSeed();
    };
    EXPECT_TRUE(test::Eventually(settled));
    return vl::VLGetExploreFonts().GetNthFontFamily(0).GetDisplayFont();
  }
};

TEST_F(CloudFontCounters, AStoredFontCountsTwiceAndOneWithoutAnEngineFontOnce) {
  const vl::VLFont stored = StoredDisplayFont();
  const std::int32_t before = Manager::GetFontSeed();
  Manager::FontCallback(nullptr, 0, stored, {}, vl::VLFontDictStatus::kAdded);
  EXPECT_EQ(Manager::GetFontSeed(), before + 2);
  Manager::FontCallback(nullptr, 0, {}, {}, vl::VLFontDictStatus::kFailed);
  EXPECT_EQ(Manager::GetFontSeed(), before + 3);
}

}  // namespace
