#include "activation_mgr.h"
#include "app/account.h"
#include "cloud_fixture.h"
#include "folvane/object/locale.h"
#include "folvane/object/timer.h"

namespace {

using CloudThreads = CloudFixture;

// The activation manager and its records, the host's queue of later work and its locale say "Any thread" in their
// headers; here each of those calls runs on two threads at once.
TEST_F(CloudThreads, TheActivationManagerAndItsRecordsTakeCallsFromTwoThreadsAtOnce) {
  const auto manager = CloudFontActivationMgr::GetInstance();
  const std::string familyName = "Comic Neue";
  const vl::VLFontFamily family;
  const vl::VLFont font;
  CloudFontRecords records;
  std::atomic<int> ranLater = 0;

  const struct {
    const char* what;
    std::function<void(int)> call;
  } cases[] = {
      {"the instance and the library's callbacks",
       [&](int) {
         EXPECT_EQ(CloudFontActivationMgr::GetInstance(), manager);
         CloudFontActivationMgr::FontSetCallback(nullptr, vl::VLFontSet());
         CloudFontActivationMgr::FamilyCallback(nullptr, 0, family, {});
         CloudFontActivationMgr::FontCallback(nullptr, 0, font, {}, vl::VLFontDictStatus::kAdded);
         CloudFontActivationMgr::StatusCallback(nullptr, vl::VLStatusCode::Done_Initialized, {});
         CloudFontActivationMgr::GetFamilySeed();
         CloudFontActivationMgr::GetFontSeed();
         CloudFontActivationMgr::GetFontSetSeed();
         EXPECT_EQ(manager->GetFontStatus(familyName + ":Bold"), vl::VLFontSyncStatus::kNotSynced);
         manager->GetFontStatus("Nothing");
       }},
      {"records",
       [&](int thread) {
         const std::string name = familyName + " " + std::to_string(thread);
         records.StoreFamily(familyName, {.displayFontName = name, .family = family, .fontNames = {name}});
         records.StoreFont(name, {.engineName = "Engine" + std::to_string(thread), .font = font});
         EXPECT_TRUE(records.FindFamily(familyName));
         EXPECT_TRUE(records.FindFont(name));
         EXPECT_TRUE(records.HasFamily(familyName));
         EXPECT_TRUE(records.HasFont(name));
         EXPECT_EQ(records.FamilyNameOf(name), familyName);
         EXPECT_EQ(records.FontNameOfEngineName("Engine" + std::to_string(thread)), name);
         records.DisplayFontNameOr(familyName);
         records.Family(familyName);
         records.FamilyOf(name);
         records.FontInFamily(name);
         records.Font(name);
         if (thread == 1) records.EmptyFontRecords();
       }},
      {"the host",
       [&](int) {
         RunLater([&] { ++ranLater; });
         EXPECT_EQ(WLocaleSetting::GetLocale().GetUILanguage(), WLocaleSetting::GetLocale().GetUILanguage());
       }},
  };
  const std::int32_t setsBefore = CloudFontActivationMgr::GetFontSetSeed();
  const std::int32_t familiesBefore = CloudFontActivationMgr::GetFamilySeed();
  for (const auto& [what, call] : cases) {
    SCOPED_TRACE(what);
    test::OnTwoThreadsAtOnce(call);
  }
  event_loop::RunDueWork();
  EXPECT_EQ(ranLater, 2 * 20);
  // Each report was counted once.
  EXPECT_EQ(CloudFontActivationMgr::GetFontSetSeed() - setsBefore, 2 * 20);
  EXPECT_EQ(CloudFontActivationMgr::GetFamilySeed() - familiesBefore, 2 * 20);
  // This manager is the test program's own, which no application ends: a later test must not find these counts.
  CloudFontActivationMgr::DestroyInstance();
}

// Reading or making the account says "Any thread": of two first starts on one folder at once, one makes the account
// and the other reads that same one, however many times they meet.
TEST(AccountThreads, TwoFirstStartsAtOnceShareOneAccount) {
  for (int round = 0; round < 10; ++round) {
    const test::TempFolder folder;
    std::array<AccountStanding, 2> standings;
    test::OnTwoThreadsAtOnce([&](int thread) { standings[thread] = ReadOrCreateAccount(folder.Path()); }, 1);
    for (const AccountStanding& standing : standings) {
      EXPECT_EQ(standing.problem, AccountStanding::Problem::kNone) << standing.detail;
      ASSERT_TRUE(standing.account);
    }
    EXPECT_EQ(standings[0].account, standings[1].account);
    EXPECT_EQ(ReadOrCreateAccount(folder.Path()).account, standings[0].account);
  }
}

}  // namespace
