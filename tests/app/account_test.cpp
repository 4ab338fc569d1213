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
#include "os/controls.h"
#include "os/file_lock.h"
#include "os/file_system.h"
#include "support/test_support.h"

namespace {

using Problem = AccountStanding::Problem;

/// A sound file of the form before the check, and the same account as it is written now.
constexpr std::string_view kSound =
    "14d716ff-c833-40a2-986d-d8ec9ddc3805\n"
    "f1a8ad32-e77e-4efd-a315-2437364ad610\n";
constexpr std::string_view kChecked =
    "4f2e45fb\n"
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

std::string WithFlippedBit(std::string_view text, std::size_t at, int bit) {
  return WithByte(std::string(text), at, static_cast<char>(text[at] ^ (1 << bit)));
}

const Damage kDamages[] = {
    {"empty", [](auto&, auto& file) { test::WriteFile(file, ""); }},
    {"cut short", [](auto&, auto& file) { test::WriteFile(file, kSound.substr(0, 60)); }},
    {"without its last line end", [](auto&, auto& file) { test::WriteFile(file, kSound.substr(0, 73)); }},
    {"with a flipped byte",
     [](auto&, auto& file) { test::WriteFile(file, WithByte(std::string(kSound), 5, 'f' ^ 1)); }},
    {"with a flipped bit in its last line end",
     [](auto&, auto& file) { test::WriteFile(file, WithFlippedBit(kSound, kSound.size() - 1, 0)); }},
    // '6' for '7' in the name: still an identifier, but not the one that the check was made of.
    {"with a flipped bit in its name",
     [](auto&, auto& file) { test::WriteFile(file, WithFlippedBit(kChecked, 14, 0)); }},
    {"with a flipped bit in its check",
     [](auto&, auto& file) { test::WriteFile(file, WithFlippedBit(kChecked, 5, 0)); }},
    {"cut after its identifiers", [](auto&, auto& file) { test::WriteFile(file, kChecked.substr(0, 46)); }},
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
  const std::string bytes = test::Contents(AccountFile(folder.Path()));
  EXPECT_THAT(bytes, testing::EndsWith("\n" + created.account->name + "\n" + created.account->trackingID + "\n"));
  EXPECT_THAT(os::ListDirectory(folder.Path()), testing::Optional(testing::ElementsAre("Account")));

  // Not one single-bit change to what was written reads as an account, let alone another one.
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    for (int bit = 0; bit < 8; ++bit) {
      test::WriteFile(AccountFile(folder.Path()), WithFlippedBit(bytes, at, bit));
      const AccountStanding flipped = ReadOrCreateAccount(folder.Path());
      ASSERT_FALSE(flipped.account) << "byte " << at << ", bit " << bit << " gives " << flipped.account->name;
      std::filesystem::remove_all(SetAsideAccountFile(folder.Path()));
    }
  }
}

// Files written before the check are on users' disks.
TEST(Account, AFileOfTheOlderFormIsReadAndGivenItsCheck) {
  const test::TempFolder folder;
  test::WriteFile(AccountFile(folder.Path()), kSound);
  const AccountStanding read = ReadOrCreateAccount(folder.Path());
  ASSERT_TRUE(read.account);
  EXPECT_EQ(read.account->name, kSound.substr(0, 36));
  EXPECT_EQ(read.account->trackingID, kSound.substr(37, 36));
  EXPECT_EQ(test::Contents(AccountFile(folder.Path())), kChecked);
  EXPECT_EQ(ReadOrCreateAccount(folder.Path()).account, read.account);

  // Another start that holds the lock may be writing it: the older form is then read and left as it is.
  test::WriteFile(AccountFile(folder.Path()), kSound);
  os::FileLock holder(AccountFile(folder.Path()) + ".lock");
  ASSERT_TRUE(holder.TryLock());
  EXPECT_EQ(ReadOrCreateAccount(folder.Path()).account, read.account);
  EXPECT_EQ(test::Contents(AccountFile(folder.Path())), kSound);
}

// The holder may let go once it has written the file, or be slow to, say while its disk syncs: either way it has made
// a sound account, not a damaged one that the user is told to remove.
TEST(Account, AStartThatWaitsForTheLockTakesTheAccountThatItsHolderCreated) {
  using namespace std::chrono_literals;
  for (const bool letsGo : {true, false}) {
    const std::string_view written = letsGo ? kSound : kChecked;
    const test::TempFolder folder;
    os::FileLock holder(AccountFile(folder.Path()) + ".lock");
    ASSERT_TRUE(holder.TryLock());
    auto waiter = std::async(std::launch::async, [&] { return ReadOrCreateAccount(folder.Path()); });
    ASSERT_EQ(waiter.wait_for(200ms), std::future_status::timeout) << "it went on without the lock";

    test::WriteFile(AccountFile(folder.Path()), written);
    if (letsGo) holder.Unlock();
    const AccountStanding standing = waiter.get();
    EXPECT_EQ(standing.problem, Problem::kNone) << "lets go: " << letsGo;
    ASSERT_TRUE(standing.account) << "lets go: " << letsGo;
    EXPECT_EQ(standing.account->name, kSound.substr(0, 36));
    EXPECT_EQ(test::Contents(AccountFile(folder.Path())), written);
  }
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

/// What can stand at the lock's name and cannot be locked. `outside` is a file of someone else's beside the folder.
struct LockObstacle {
  const char* name;
  void (*make)(const std::string& lock, const std::string& outside);
};

const LockObstacle kLockObstacles[] = {
    {"a folder", [](auto& lock, auto&) { test::WriteFile(lock + "/kept", "the user's"); }},
    {"a link to someone's file", [](auto& lock, auto& outside) { std::filesystem::create_symlink(outside, lock); }},
    {"a link to nowhere", [](auto& lock, auto& outside) { std::filesystem::create_symlink(outside + ".gone", lock); }},
};

// Without the lock, nothing is moved or made: the user is told what is in the way, and a damaged file stays too.
TEST(Account, ALockThatCannotBeTakenMovesNothingAndNamesWhatIsInTheWay) {
  for (const LockObstacle& obstacle : kLockObstacles) {
    SCOPED_TRACE(obstacle.name);
    const test::TempFolder outer;
    const std::string data = outer / "data", outside = outer / "outside";
    const std::string dataFile = AccountFile(data), dataLock = dataFile + ".lock";
    test::WriteFile(outside, "not a lock");
    ASSERT_FALSE(os::CreateDirectories(data));
    obstacle.make(dataLock, outside);
    const auto kind = std::filesystem::symlink_status(dataLock).type();

    const AccountStanding standing = ReadOrCreateAccount(data);
    EXPECT_FALSE(standing.account);
    EXPECT_EQ(standing.problem, Problem::kNotCreated);
    EXPECT_THAT(standing.detail, testing::StartsWith("cannot lock " + dataLock + ": "));
    EXPECT_THAT(standing.startOver, testing::ElementsAre(dataLock));
    EXPECT_EQ(std::filesystem::symlink_status(dataLock).type(), kind);
    EXPECT_FALSE(os::NameExists(dataFile));
    EXPECT_EQ(test::Contents(outside), "not a lock");
    EXPECT_FALSE(os::NameExists(outside + ".gone"));

    test::WriteFile(dataFile, "garbage");
    const AccountStanding damaged = ReadOrCreateAccount(data);
    EXPECT_FALSE(damaged.account);
    EXPECT_EQ(damaged.problem, Problem::kDamaged);
    EXPECT_THAT(damaged.detail, testing::HasSubstr("Account.lock"));
    EXPECT_EQ(test::Contents(dataFile), "garbage");
    EXPECT_FALSE(os::NameExists(SetAsideAccountFile(data)));

    // Once it is out of the way, the next start makes the account.
    std::filesystem::remove(dataFile);
    std::filesystem::remove_all(dataLock);
    EXPECT_TRUE(ReadOrCreateAccount(data).account);
  }
}

// A file without the rights at the lock's name is told as what is in the way, at every start, and not as a folder that
// cannot be written, which it is not.
TEST(Account, AFileWithoutTheRightsAtTheLocksNameIsToldAsInTheWay) {
  const test::TempFolder folder;
  const std::string lockFile = AccountFile(folder.Path()) + ".lock";
  test::WriteFile(lockFile, "");
  std::filesystem::permissions(lockFile, std::filesystem::perms::none);
  const int wrong = test::AsUserBoundByRights(folder.Path(), [&] {
    bool told = false;
    os::OnFolderNotWritable(folder.Path(), [&](auto&, auto&) { told = true; });
    int found = 0;
    for (int start = 0; start < 2; ++start) {
      const AccountStanding standing = ReadOrCreateAccount(folder.Path());
      if (standing.account || standing.problem != Problem::kNotCreated) found |= 1;
      if (standing.startOver != std::vector{lockFile}) found |= 2;
    }
    if (told) found |= 4;
    if (os::NameExists(AccountFile(folder.Path())) || !os::NameExists(lockFile)) found |= 8;
    os::OnFolderNotWritable({}, {});
    return found;
  });
  EXPECT_EQ(wrong, 0) << "1 not told as not created, 2 the lock not named, 4 the folder told as unwritable, 8 moved";
}

/// What an earlier user may have left, each alone, under the name that the user removes to start over.
struct EarlierData {
  const char* name;
  const char* file;
  const char* startOver;
};

const EarlierData kEarlierData[] = {
    {"a synced font", "Orvik/Mirrant/plugins/wendle/r/a72dc14aaaa358cd8", "Orvik"},
    {"a cache folder", "Orvik/velloc/common/.1/.2049014265950221747/.m/.md", "Orvik"},
    {"wishes", "Nimbra/users/7ab5b3c05046abcb/wishes/nb-a72dc14aaaa358cd8-v1", "Nimbra/users"},
    {"favourites", "Nimbra/users/7ab5b3c05046abcb/favorites/comic-neue", "Nimbra/users"},
    {"a file in place of the service's users", "Nimbra/users", "Nimbra/users"},
};

TEST(Account, AMissingFileBesideWhatAnEarlierUserLeftMakesNoNewUserUntilTheUserActs) {
  for (const EarlierData& earlier : kEarlierData) {
    SCOPED_TRACE(earlier.name);
    const test::TempFolder folder;
    test::WriteFile(folder / earlier.file, "kept");

    const AccountStanding standing = ReadOrCreateAccount(folder.Path());
    EXPECT_FALSE(standing.account);
    EXPECT_EQ(standing.problem, Problem::kMissing);
    EXPECT_THAT(standing.startOver, testing::ElementsAre(folder / earlier.startOver));
    EXPECT_FALSE(os::NameExists(AccountFile(folder.Path())));
    EXPECT_EQ(test::Contents(folder / earlier.file), "kept");

    // A sound copy put back is the old user again, and removing what the alert names makes a new one.
    test::WriteFile(AccountFile(folder.Path()), kChecked);
    EXPECT_EQ(ReadOrCreateAccount(folder.Path()).account->name, kSound.substr(0, 36));
    std::filesystem::remove(AccountFile(folder.Path()));
    std::filesystem::remove_all(folder / earlier.startOver);
    EXPECT_TRUE(ReadOrCreateAccount(folder.Path()).account);
  }
}

// What a start makes before the account, or a signed-out one makes, is no sign of an earlier user, and neither are
// the empty folders that an offline start leaves, say when a power cut took the account that it made.
TEST(Account, AFirstStartBesideWhatNoUserLeftCreatesTheAccountAtOnce) {
  for (const char* file : {"Preferences", "Nimbra/edition", "FontTraits", "Pages/x"}) {
    SCOPED_TRACE(file);
    const test::TempFolder folder;
    test::WriteFile(folder / file, "");
    for (const char* empty : {"Orvik/Mirrant/plugins/wendle/r", "Orvik/Mirrant/plugins/wendle/w",
                              "Orvik/velloc/common/.1", "Nimbra/users/7ab5b3c05046abcb/wishes"}) {
      std::filesystem::create_directories(folder / empty);
    }
    EXPECT_TRUE(ReadOrCreateAccount(folder.Path()).account);
  }
}

/// The data folder `D` of a user who activated a cloud font, with the alert that a start on it shows once its
/// account is spoiled. `{0}` in the alert is the account file, `{1}` the data folder.
struct SignedOutStart {
  const char* name;
  void (*spoil)(const std::string& file);
  const char* alert;
};

const SignedOutStart kSignedOutStarts[] = {
    {"a damaged account", [](auto& file) { test::WriteFile(file, ""); },
     "Cloud fonts are off, because the account file {0} was damaged. It is kept as {0}.damaged. Put a sound copy "
     "back as {0} to have your cloud fonts again, or remove {0}.damaged, {1}/Orvik and {1}/Nimbra/users to start "
     "over as a new user, without them."},
    {"a missing account", [](auto& file) { std::filesystem::remove(file); },
     "Cloud fonts are off, because the account file {0} is missing, though this data folder holds an earlier user's "
     "cloud fonts. Put a sound copy of the account back as {0} to have them again, or remove {1}/Orvik and "
     "{1}/Nimbra/users to start over as a new user, without them."},
    {"an account with a flipped bit",
     [](auto& file) { test::WriteFile(file, WithFlippedBit(test::Contents(file), 14, 0)); },
     "Cloud fonts are off, because the account file {0} was damaged. It is kept as {0}.damaged. Put a sound copy "
     "back as {0} to have your cloud fonts again, or remove {0}.damaged, {1}/Orvik and {1}/Nimbra/users to start "
     "over as a new user, without them."},
};

TEST(Account, ASpoiledOrMissingOneSignsTheUserOutAndLeavesTheirFontsAndCache) {
  for (const SignedOutStart& start : kSignedOutStarts) {
    SCOPED_TRACE(start.name);
    const test::TempFolder folder;
    const std::string account = AccountFile(folder.Path()), font = folder / "Orvik/Mirrant/plugins/wendle/r/comic";
    const std::string cache = folder / "Orvik/velloc/common/.1/.1234/.m/edition";
    const std::string wish = folder / "Nimbra/users/7ab5b3c05046abcb/wishes/nb-comic-v1";
    ASSERT_TRUE(ReadOrCreateAccount(folder.Path()).account);
    test::WriteFile(font, "font bytes");
    test::WriteFile(cache, "cache");
    test::WriteFile(wish, "");
    start.spoil(account);
    {
      Application application({.dataFolder = folder.Path(), .offline = true});
      EXPECT_FALSE(GetData<ICloudAccountData>(GetExecutionContextSession()).signedIn);
      EXPECT_FALSE(application.GetCloud().GetSyncService());
      application.Play(fmt::format("expect alert \"{}\"\nclick alert-ok\nexpect cloud-client stopped\n",
                                   fmt::format(fmt::runtime(start.alert), account, folder.Path())));
    }
    EXPECT_EQ(test::Contents(font), "font bytes");
    EXPECT_EQ(test::Contents(cache), "cache");
    EXPECT_TRUE(os::Exists(wish));
    EXPECT_EQ(ReadOrCreateAccount(folder.Path()).account, std::nullopt) << "a later start";
  }
}

// Creating an account takes a moment, so a start waits for that long and then tells why it is signed out. What
// stands at the lock's name and cannot be locked is told too, on the very first start as on any later one.
TEST(Account, AStartThatCannotTakeTheLockSaysWhyAndStillOpens) {
  /// What keeps the start from making the account while it lives.
  struct Obstacle {
    std::optional<os::FileLock> holder;
    std::optional<os::WriteFaults> faults;
  };
  struct Case {
    const char* name;
    void (*block)(const std::string& file, Obstacle& obstacle);
    const char* alert;  ///< `{0}` is the data folder.
  };
  const Case cases[] = {
      {"another holds the lock too long",
       [](auto& file, auto& obstacle) { ASSERT_TRUE(obstacle.holder.emplace(file + ".lock").TryLock()); },
       "Cloud fonts are off, because another Folvane on this data folder held {0}/Account.lock for 10 seconds. Quit "
       "it, or end it if it does not respond, and start again."},
      {"a folder stands in the lock's place",
       [](auto& file, auto&) { test::WriteFile(file + ".lock/kept", "the user's"); },
       "Cloud fonts are off, because the account file {0}/Account cannot be created (cannot lock {0}/Account.lock: Is "
       "a directory). Move or remove {0}/Account.lock, then start Folvane again."},
      {"the disk fails the write",
       [](auto& file, auto& obstacle) {
         obstacle.faults.emplace([file](const std::string& path) {
           return path.starts_with(file) ? std::make_error_code(std::errc::io_error) : std::error_code();
         });
       },
       "Cloud fonts are off, because the account file {0}/Account cannot be created (cannot write {0}/Account: "
       "Input/output error). Start Folvane again to try once more."},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const test::TempFolder folder;
    Obstacle obstacle;
    test.block(AccountFile(folder.Path()), obstacle);
    Application application({.dataFolder = folder.Path(), .offline = true});
    EXPECT_FALSE(GetData<ICloudAccountData>(GetExecutionContextSession()).signedIn);
    application.Play(fmt::format("expect alert \"{}\"\nclick alert-ok\nexpect cloud-client stopped\n",
                                 fmt::format(fmt::runtime(test.alert), folder.Path())));
    EXPECT_FALSE(os::NameExists(AccountFile(folder.Path())));
  }
}

}  // namespace
