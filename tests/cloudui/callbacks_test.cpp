#include <gtest/gtest.h>

#include "activation_mgr.h"
#include "nimbra/service.h"
#include "os/controls.h"
#include "support/test_support.h"
#include "zut/client.h"

namespace {

using Manager = CloudFontActivationMgr;

/// The manager and the library without a host. A refresh shows as a new start of the library.
class CloudCallbacks : public testing::Test {
 protected:
  CloudCallbacks() {
    os::SetDataFolder(folder_.Path());
    EXPECT_TRUE(ZutInit(GRUser::Instance().GetProcFetcher()));
    Manager::EnsureInstance();
    const auto countStarts = [this](void*, vl::VLStatusCode status, const vl::VLError&) {
      starts_ += status == vl::VLStatusCode::Working_Initializing;
      return true;
    };
    service_.Hold(nimbra::RequestKind::kCdnDetails);
    id_ = vl::VLInitialize({.trackingID = "t", .userID = "u", .accessToken = "a", .statusCallback = countStarts});
  }

  ~CloudCallbacks() override {
    vl::VLTerminate(id_);
    Manager::DestroyInstance();
    ZutTerminate();
  }

  int RefreshesBy(int times, const std::function<void()>& report) {
    const int before = starts_;
    for (int i = 0; i < times; ++i) report();
    return starts_ - before;
  }

 private:
  test::TempFolder folder_;
  nimbra::Service service_{{}};
  std::atomic<int> starts_ = 0;
  std::string id_;
};

auto FontReport(vl::VLErrorCode code) {
  return [code] { Manager::FontCallback(nullptr, 0, {}, {code}, vl::VLFontDictStatus::kFailed); };
}

auto StatusReport(vl::VLStatusCode status, bool fatal, vl::VLErrorCode code = vl::VLErrorCode::Error_None) {
  return [=] { Manager::StatusCallback(nullptr, status, {.code = code, .fatal = fatal}); };
}

TEST_F(CloudCallbacks, TheTokenIsRefreshedThreeTimesBetweenSuccessesAndNeverWhileShuttingDown) {
  const auto badToken = FontReport(vl::VLErrorCode::Error_AuthTokenInvalid);
  const auto fatalError = StatusReport(vl::VLStatusCode::Error_Encountered, true);
  EXPECT_EQ(RefreshesBy(1, StatusReport(vl::VLStatusCode::Error_Encountered, false)), 0);
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(RefreshesBy(4, badToken), 3);
    EXPECT_EQ(RefreshesBy(4, fatalError), 3);
    FontReport(vl::VLErrorCode::Error_None)();
    StatusReport(vl::VLStatusCode::Done_Initialized, false)();
  }

  Manager::GetInstance()->shuttingDown = true;
  EXPECT_EQ(RefreshesBy(1, badToken) + RefreshesBy(1, fatalError), 0);
}

TEST_F(CloudCallbacks, AFullDiskIsNoReasonToRefresh) {
  // Each refresh would end well and so restore the allowance, before the next write failed again.
  const auto diskFull = StatusReport(vl::VLStatusCode::Error_Encountered, true, vl::VLErrorCode::Error_DiskWriteFailed);
  EXPECT_EQ(RefreshesBy(2, diskFull), 0);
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
  EXPECT_EQ(Manager::GetFontSeed(), 0);

  Manager::DestroyInstance();
  Manager::FontSetCallback(nullptr, {});
  EXPECT_EQ(Manager::GetFontSetSeed(), -1);
}

}  // namespace
