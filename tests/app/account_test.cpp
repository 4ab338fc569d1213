// The account of a data folder: one for all the starts on it, and what a damaged one leads to. Real instances that
// start at once are in tests/app/instances.

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <sys/stat.h>

#include <filesystem>
#include <future>

#include "app/application.h"
#include "folvane/cloud/browser.h"
#include "folvane/object/data.h"
#include "os/file_lock.h"
#include "os/file_system.h"
#include "support/test_support.h"

namespace {

using Problem = AccountStanding::Problem;

constexpr std::string_view kSound =
    "14d716ff-c833-40a2-986d-d8ec9ddc3805\n"
    "f1a8ad32-e77e-4efd-a315-2437364ad610\n";

/// Each way an account file was found broken: it is given the folder, and the file to spoil.
struct Damage {
  const char* name;
  void (*spoil)(const test::TempFolder& folder, const std::string& file);
};

std::string WithByte(std::string text, std::size_t at, char byte) {
  text[at] = byte;
  return text;
}

const Damage kDamages[] = {
    {"empty", [](auto&, auto& file) { test::WriteFile(file, ""); }},
    {"cut short", [](auto&, auto& file) { test::WriteFile(file, kSound.substr(0, 60)); }},
    {"without its last line end", [](auto&, auto& file) { test::WriteFile(file, kSound.substr(0, 73)); }},
    {"with a flipped byte",
     [](auto&, auto& file) { test::WriteFile(file, WithByte(std::string(kSound), 5, 'f' ^ 1)); }},
    {"garbage", [](auto&, auto& file) { test::WriteFile(file, std::string("\x89PNG\r\n\x1a\n\0\0", 10)); }},
    {"a link to someone's file",
     [](auto& folder, auto& file) {
       test::WriteFile(folder / "elsewhere/notes", "not an account\n");
       std::filesystem::create_symlink(folder / "elsewhere/notes", file);
     }},
    {"a link to nowhere", [](auto& folder, auto& file) { std::filesystem::create_symlink(folder / "gone", file); }},
    {"a link to /dev/zero", [](auto&, auto& file) { std::filesystem::create_symlink("/dev/zero", file); }},
    {"a folder", [](auto&, auto& file) { std::filesystem::create_directory(file); }},
    {"a pipe that nobody writes", [](auto&, auto& file) { ASSERT_EQ(mkfifo(file.c_str(), 0600), 0); }},
    {"huge",
     [](auto&, auto& file) {
       test::WriteFile(file, kSound);
       std::filesystem::resize_file(file, std::uintmax_t{6} << 30);  // sparse
     }},
};

TEST(Account, IsCreatedOnceAndThenRead) {
  const test::TempFolder folder;
  const AccountStanding created = ReadOrCreateAccount(folder.Path());
  ASSERT_TRUE(created.account);
  const AccountStanding read = ReadOrCreateAccount(folder.Path());
  ASSERT_TRUE(read.account);
  EXPECT_EQ(read.account->UserID(), created.account->UserID());
  EXPECT_EQ(read.account->trackingID, created.account->trackingID);
  EXPECT_EQ(test::Contents(AccountFile(folder.Path())),
            created.account->name + "\n" + created.account->trackingID + "\n");
  EXPECT_THAT(os::ListDirectory(folder.Path()), testing::Optional(testing::ElementsAre("Account")));
}

TEST(Account, AStartThatWaitsForTheLockTakesTheAccountThatItsHolderCreated) {
  using namespace std::chrono_literals;
  const test::TempFolder folder;
  os::FileLock holder(AccountFile(folder.Path()) + ".lock");
  ASSERT_TRUE(holder.TryLock());
  auto waiter = std::async(std::launch::async, [&] { return ReadOrCreateAccount(folder.Path()); });
  ASSERT_EQ(waiter.wait_for(200ms), std::future_status::timeout) << "it went on without the lock";

  test::WriteFile(AccountFile(folder.Path()), kSound);
  holder.Unlock();
  const AccountStanding standing = waiter.get();
  ASSERT_TRUE(standing.account);
  EXPECT_EQ(standing.account->name, kSound.substr(0, 36));
  EXPECT_EQ(test::Contents(AccountFile(folder.Path())), kSound);
}

TEST(Account, ADamagedFileIsSetAsideAndNoNewAccountTakesItsPlaceUntilTheUserActs) {
  for (const Damage& damage : kDamages) {
    SCOPED_TRACE(damage.name);
    const test::TempFolder folder;
    const std::string file = AccountFile(folder.Path()), setAside = SetAsideAccountFile(folder.Path());
    damage.spoil(folder, file);
    const auto kind = std::filesystem::symlink_status(file).type();

    const AccountStanding first = ReadOrCreateAccount(folder.Path());
    EXPECT_FALSE(first.account);
    EXPECT_EQ(first.problem, Problem::kSetAside);
    EXPECT_FALSE(os::NameExists(file));
    EXPECT_EQ(std::filesystem::symlink_status(setAside).type(), kind);
    EXPECT_EQ(ReadOrCreateAccount(folder.Path()).problem, Problem::kSetAside) << "a later start";
    if (os::Exists(folder / "elsewhere/notes")) {
      EXPECT_EQ(test::Contents(folder / "elsewhere/notes"), "not an account\n");
    }

    // A sound copy put back is the old user again, and removing the set-aside file makes a new one.
    test::WriteFile(file, kSound);
    EXPECT_EQ(ReadOrCreateAccount(folder.Path()).account->name, kSound.substr(0, 36));
    std::filesystem::remove_all(setAside);
    std::filesystem::remove(file);
    EXPECT_TRUE(ReadOrCreateAccount(folder.Path()).account);
  }
}

TEST(Account, ADamagedFileBesideAnEarlierOneStaysWhereItIs) {
  const test::TempFolder folder;
  const std::string file = AccountFile(folder.Path()), setAside = SetAsideAccountFile(folder.Path());
  test::WriteFile(setAside, "first");
  test::WriteFile(file, "second");
  const AccountStanding standing = ReadOrCreateAccount(folder.Path());
  EXPECT_EQ(standing.problem, Problem::kDamaged);
  EXPECT_THAT(standing.detail, testing::HasSubstr("Account.damaged"));
  EXPECT_EQ(test::Contents(file), "second");
  EXPECT_EQ(test::Contents(setAside), "first");
}

// Without the lock, a damaged file is left where it is and the user signed out; only a missing one stops the start.
TEST(Account, ALockThatCannotBeTakenMovesNothing) {
  const test::TempFolder folder;
  const std::string file = AccountFile(folder.Path());
  std::filesystem::create_directory(file + ".lock");
  EXPECT_THAT([&] { ReadOrCreateAccount(folder.Path()); },
              testing::ThrowsMessage<std::runtime_error>(testing::HasSubstr("Account.lock")));

  test::WriteFile(file, "garbage");
  const AccountStanding standing = ReadOrCreateAccount(folder.Path());
  EXPECT_FALSE(standing.account);
  EXPECT_EQ(standing.problem, Problem::kDamaged);
  EXPECT_THAT(standing.detail, testing::HasSubstr("Account.lock"));
  EXPECT_EQ(test::Contents(file), "garbage");
  EXPECT_FALSE(os::NameExists(SetAsideAccountFile(folder.Path())));
}

// What the old user had: a synced font, and a cache folder of the cloud client.
TEST(Account, ADamagedOneSignsTheUserOutAndLeavesTheirFontsAndCache) {
  const test::TempFolder folder;
  test::WriteFile(AccountFile(folder.Path()), "");
  test::WriteFile(folder / "Orvik/Mirrant/plugins/wendle/r/comic-neue", "font bytes");
  test::WriteFile(folder / "Orvik/velloc/common/.1/.1234/.m/edition", "cache");
  {
    Application application({.dataFolder = folder.Path(), .offline = true});
    EXPECT_FALSE(GetData<ICloudAccountData>(GetExecutionContextSession()).signedIn);
    EXPECT_FALSE(application.GetCloud().GetSyncService());
    const std::string account = folder / "Account";
    application.Play(
        fmt::format("expect alert \"Cloud fonts are off, because the account file {0} was damaged. It is "
                    "kept as {0}.damaged. Put a sound copy back as {0} to have your cloud fonts again, "
                    "or remove {0}.damaged to start over as a new user, without them.\"\n"
                    "click alert-ok\nexpect cloud-client stopped\n",
                    account));
  }
  EXPECT_EQ(test::Contents(folder / "Orvik/Mirrant/plugins/wendle/r/comic-neue"), "font bytes");
  EXPECT_EQ(test::Contents(folder / "Orvik/velloc/common/.1/.1234/.m/edition"), "cache");
  EXPECT_EQ(test::Contents(folder / "Account.damaged"), "");
}

}  // namespace
