#include "nimbra/service.h"

#include <gmock/gmock.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <future>
#include <mutex>
#include <set>

#include "mirrant/sync_service.h"
#include "nimbra/json.h"
#include "os/controls.h"
#include "os/file_lock.h"
#include "os/file_system.h"
#include "support/test_support.h"

namespace nimbra {
namespace {

using namespace std::chrono_literals;
using namespace plexar::nimbra;
using testing::ElementsAre;
using testing::IsEmpty;

class Nimbra : public testing::Test {
 protected:
  Nimbra() {
    os::SetDataFolder(folder.Path());
    StartService();
    client.InitializeV2({.userID = "ann", .accessToken = "token"});
  }

  void StartService() { service.emplace(GenerateFonts(2, 2, test::kCffFontFile)); }

  /// Sends a request and waits for its answer.
  template <class Result>
  std::pair<Result, ErrorKind> Ask(const std::function<void(NBDTaskManager::Callback<Result>)>& send) {
    const auto answer = std::make_shared<std::promise<std::pair<Result, ErrorKind>>>();
    send([answer, caller = std::this_thread::get_id()](Result result, const TaskErrorPtr& error) {
      EXPECT_NE(std::this_thread::get_id(), caller);
      answer->set_value({std::move(result), error ? error->kind : ErrorKind::kNone});
    });
    return answer->get_future().get();
  }

  static std::string HttpDate(os::WallTimePoint time) {
    const std::tm fields = os::ToUniversalTime(time);
    std::array<char, 40> date;
    return {date.data(), std::strftime(date.data(), date.size(), "%a, %d %b %Y %X GMT", &fields)};
  }

  NimbraCDNResult Details() { return client.InitCDNDetails("1.1.0", "en_US", ""); }

  std::pair<std::string, ErrorKind> Catalogue(const std::string& modifiedSince = "") {
    const auto details = Details();
    return Ask<std::string>(
        [&](auto done) { client.GetFamilies(details.token, modifiedSince, details.catalogUrl, done); });
  }

  void Sync(const std::string& fontId, bool wanted) {
    Ask<std::vector<NimbraTaskResult>>([&](auto done) { client.SyncFont(fontId, wanted, done); });
  }

  test::TempFolder folder;
  os::StoppedClocks clocks;
  std::optional<Service> service;
  NBDTaskManager client;
};

TEST_F(Nimbra, DescribesThePackagedFonts) {
  service->SetFonts(ReadFonts());
  service->SetGzip(false);
  std::vector<std::string> displayFonts;
  for (const auto& family : plexar::serialize::JsonDecode(Catalogue().first)->GetList()) {
    const auto font = family["display_font"];
    displayFonts.push_back(std::string(font["name"].GetString()) + " " +
                           std::string(font["filters"].GetList()[0].GetString()));
    EXPECT_THAT(std::string(font["font"]["sync"]["font_id"].GetString()), testing::MatchesRegex("nb-a[0-9a-f]+-v1"));
    EXPECT_THAT(font["font"]["sync"]["similar_fonts"].GetList(), testing::SizeIs(3));
    EXPECT_TRUE(
        std::ranges::any_of(family["fonts"].GetList(), [&](auto& f) { return JsonEncode(f) == JsonEncode(font); }));
  }
  EXPECT_THAT(displayFonts,
              testing::UnorderedElementsAre("Cantarell Regular cl:ss", "Comic Neue Regular cl:hm",
                                            "Fira Code Regular cl:ms", testing::MatchesRegex("Lobster.* cl:sc")));
}

TEST_F(Nimbra, AnUnchangedCatalogueIsNotSentAgainEvenAfterARestart) {
  const std::string date = HttpDate(os::WallTime());
  EXPECT_TRUE(Catalogue().first.starts_with("\x1f\x8b"));
  os::AdvanceClocks(1h);
  StartService();
  EXPECT_EQ(Catalogue(date), std::pair(std::string(), ErrorKind::kNone));
  service->SetFonts(GenerateFonts(3, 1, test::kCffFontFile));
  EXPECT_NE(Catalogue(date).first, "");
}

TEST_F(Nimbra, AFirstEditionIsOlderThanTheCopiesOfItWhereverTheClocksWereMoved) {
  // A client dates its copy by the file's time, which no test moves.
  std::filesystem::remove(folder / "Nimbra/edition");
  os::AdvanceClocks(1h);
  StartService();
  const std::string copy = folder / "copy";
  test::WriteFile(copy, Catalogue().first);
  const auto [catalogue, error] = Catalogue(HttpDate(os::Inspect(copy)->modified));
  EXPECT_EQ(error, ErrorKind::kNone);
  EXPECT_EQ(catalogue.size(), 0U) << "sent again";
}

TEST_F(Nimbra, ChecksTokensAndTheNetwork) {
  const auto details = Details();
  const auto download = [&](const std::string& token) {
    return Ask<std::string>(
        [&](auto done) { client.GetFont("nb-a1-v1", details.downloadUrl, token, TaskPriority::kNormal, done); });
  };
  EXPECT_TRUE(download(details.token).first == test::Contents(test::kCffFontFile));
  EXPECT_EQ(download("exp=2000000000~forged").second, ErrorKind::kInvalidToken);
  os::AdvanceClocks(24h);
  EXPECT_EQ(download(details.token).second, ErrorKind::kInvalidToken);

  service->SetOnline(false);
  EXPECT_EQ(Details().status, ErrorKind::kOffline);
  EXPECT_TRUE(client.GetError());
  EXPECT_FALSE(std::async(std::launch::async, [&] { return client.GetError(); }).get());
  download("");
  EXPECT_FALSE(client.GetError());
  service.reset();
  EXPECT_EQ(Details().status, ErrorKind::kUnreachable);
}

TEST_F(Nimbra, AbortDropsWaitingRequestsAtOnceAndTerminateWaitsForRunningOnes) {
  std::promise<void> running, mayEnd;
  bool ended = false;
  client.GrantSubscription("", [&](auto) {
    running.set_value();
    mayEnd.get_future().wait();
    std::this_thread::sleep_for(20ms);
    ended = true;
  });
  service->Hold(RequestKind::kSetFavorite);
  client.SetFavorite("family-1", true, [](auto) { ADD_FAILURE() << "an aborted request was answered"; });
  running.get_future().wait();
  client.AbortAllPendingTasks();
  service->Release(RequestKind::kSetFavorite);
  mayEnd.set_value();
  client.Terminate();
  EXPECT_TRUE(ended);
  EXPECT_THAT(service->Favorites("ann"), IsEmpty());
}

// Neither a client that was never started nor one that has ended takes a request, also not one that waits for its
// answer, and the service hears of none.
TEST_F(Nimbra, AClientThatIsNotStartedOrHasEndedRefusesEveryRequest) {
  NBDTaskManager unstarted;
  client.Terminate();
  const auto answered = [](auto&&...) { ADD_FAILURE() << "a refused request was answered"; };
  for (NBDTaskManager* refusing : {&unstarted, &client}) {
    EXPECT_EQ(refusing->InitCDNDetails("1.1.0", "en_US", "").status, ErrorKind::kBadParameters);
    ASSERT_TRUE(refusing->GetError());
    EXPECT_EQ(refusing->GetError()->kind, ErrorKind::kBadParameters);
    EXPECT_EQ(refusing->InitCDNDetails(answered, "1.1.0", "en_US", ""), 0U);
  }
  EXPECT_THAT(service->Requests(RequestKind::kCdnDetails), IsEmpty());
}

TEST_F(Nimbra, ARequestAbortedWhileTheServiceWorksOnItGetsNoAnswer) {
  std::promise<void> serving, aborted;
  service->SetSyncListener([&](auto&&...) {
    serving.set_value();
    aborted.get_future().wait();
  });
  client.SyncFont("nb-a1-v1", true, [](auto&&...) { ADD_FAILURE() << "an aborted request was answered"; });
  serving.get_future().wait();
  client.AbortAllPendingTasks();
  aborted.set_value();
  client.Terminate();
}

TEST_F(Nimbra, KeepsEachUsersFavoritesAndWishesAcrossRestarts) {
  Sync("nb-a2-v1", true);
  Ask<bool>([&](auto done) { client.SetFavorite("family-2", true, [done](auto error) { done(true, error); }); });
  StartService();
  EXPECT_THAT(service->Favorites("ann"), ElementsAre("family-2"));
  EXPECT_THAT(service->SyncWishes("ann"), testing::Optional(ElementsAre(testing::Field(&OfferedFont::id, "nb-a2-v1"))));
  EXPECT_THAT(service->Favorites("bob"), IsEmpty());
  EXPECT_THAT(service->SyncWishes("bob"), testing::Optional(IsEmpty()));
}

// A font that the catalogue lacks, such as one of an older edition, is not found and recorded nowhere; the others of
// the family are wished as ever.
TEST_F(Nimbra, AWishForAFontThatTheCatalogueLacksIsNotFoundAndTheOthersAreWished) {
  for (const char* missing : {"nb-zz-v1", ""}) {
    SCOPED_TRACE(missing);
    const auto [results, error] = Ask<std::vector<NimbraTaskResult>>([&](auto done) {
      client.SyncFamily({missing, "nb-a2-v1"}, true, done);
    });
    EXPECT_EQ(error, ErrorKind::kNone);
    ASSERT_EQ(results.size(), 2U);
    ASSERT_TRUE(results[0].error);
    EXPECT_EQ(results[0].error->kind, ErrorKind::kNotFound);
    EXPECT_FALSE(results[1].error);
    EXPECT_THAT(service->SyncWishes("ann"),
                testing::Optional(ElementsAre(testing::Field(&OfferedFont::id, "nb-a2-v1"))));
    Sync("nb-a2-v1", false);
  }
}

TEST_F(Nimbra, KeepsAFavoriteWhoseNameIsTooLongForAFileName) {
  std::vector<OfferedFont> fonts = GenerateFonts(2, 1, test::kCffFontFile);
  const std::string longName(4000, 'x');
  fonts[1].familyName = longName;
  service.emplace(fonts);
  const auto setFavorite = [&](const std::string& slug, bool favorite) {
    return Ask<bool>([&](auto done) { client.SetFavorite(slug, favorite, [done](auto error) { done(true, error); }); })
        .second;
  };
  EXPECT_EQ(setFavorite(longName, true), ErrorKind::kNone);
  EXPECT_EQ(setFavorite("family-1", true), ErrorKind::kNone);
  service.emplace(fonts);
  EXPECT_THAT(service->Favorites("ann"), ElementsAre("family-1", longName));

  // Names that fit stay the empty files that they always were.
  const auto files = [&] { return os::ListDirectory(folder / "Nimbra/users").value(); };
  ASSERT_THAT(files(), testing::SizeIs(1));
  const std::string favorites = folder / "Nimbra/users/" + files()[0] + "/favorites";
  EXPECT_EQ(test::Contents(favorites + "/family-1"), "");

  EXPECT_EQ(setFavorite(longName, false), ErrorKind::kNone);
  EXPECT_THAT(service->Favorites("ann"), ElementsAre("family-1"));
  EXPECT_THAT(os::ListDirectory(favorites), testing::Optional(ElementsAre("family-1")));

  // A short name is a member by its file's name alone, whatever the file holds.
  test::WriteFile(favorites + "/family-1", "stray bytes");
  EXPECT_EQ(setFavorite("family-1", false), ErrorKind::kNone);
  EXPECT_THAT(service->Favorites("ann"), IsEmpty());
}

TEST_F(Nimbra, MirrantDeliversWishesAfterItsDelayAndCatchesUpAtItsStart) {
  const auto files = [] { return os::ListDirectory(mirrant::SystemFontsFolder()).value(); };
  Sync("nb-a1-v1", true);
  test::WriteFile(mirrant::SystemFontsFolder() + "/unwanted", "");
  mirrant::SyncService sync(*service, "ann", 5s);
  EXPECT_TRUE(os::IsDirectory(mirrant::PseudoFontsFolder()));
  EXPECT_THAT(files(), ElementsAre("a1"));

  Sync("nb-a1-v1", false);
  Sync("nb-a2-v1", true);
  sync.NeverDeliver();
  Sync("nb-a3-v1", true);
  std::this_thread::sleep_for(20ms);
  EXPECT_THAT(files(), ElementsAre("a1"));
  os::AdvanceClocks(5s);
  EXPECT_TRUE(test::Eventually([&] { return files() == std::vector<std::string>{"a2"}; }));
  EXPECT_TRUE(test::Contents(mirrant::SystemFontsFolder() + "/a2") == test::Contents(test::kCffFontFile));
}

/// The names in Mirrant's folder of system fonts, sorted.
std::vector<std::string> SyncedFiles() {
  auto names = os::ListDirectory(mirrant::SystemFontsFolder()).value_or(std::vector<std::string>());
  std::ranges::sort(names);
  return names;
}

// The records of wishes are lost with the folder, but the fonts that were delivered say what they were.
TEST_F(Nimbra, AUsersFolderThatIsGoneOrHasSomethingInItsPlaceLeavesTheDeliveredFontsWished) {
  const auto wishes = [&] {
    std::vector<std::string> ids;
    const auto fonts = service->SyncWishes("ann");
    for (const OfferedFont& font : fonts.value()) ids.push_back(font.id);
    return ids;
  };
  const std::string outside = folder / "outside";
  test::WriteFile(outside + "/thesis.doc", "the user's");
  struct Case {
    std::string place;
    std::function<void(const std::string&)> obstacle;  ///< Put in the place of the folder that is gone.
    bool setAside;
  };
  const Case kCases[] = {
      {"Nimbra", [](const std::string& path) { test::WriteFile(path, "in the way"); }, true},
      {"Nimbra/users", [](const std::string& path) { test::WriteFile(path, "in the way"); }, true},
      {"Nimbra/users", [&](const std::string& path) { std::filesystem::create_directory_symlink(outside, path); },
       true},
      {"Nimbra/users", [](const std::string&) {}, false},
      {"Nimbra", [](const std::string&) {}, false},
  };
  for (const auto& [place, obstacle, setAside] : kCases) {
    Sync("nb-a1-v1", true);
    Sync("nb-a2-v1", true);
    std::optional<mirrant::SyncService> sync(std::in_place, *service, "ann");
    ASSERT_THAT(SyncedFiles(), ElementsAre("a1", "a2")) << place;
    sync.reset();

    std::filesystem::remove_all(folder / place);
    obstacle(folder / place);
    // A start without Mirrant, as when nobody is signed in, leaves the fonts to the next.
    StartService();
    StartService();
    EXPECT_EQ(os::NameExists(folder / (place + ".damaged")), setAside) << place;
    sync.emplace(*service, "ann");
    EXPECT_THAT(SyncedFiles(), ElementsAre("a1", "a2")) << place;
    EXPECT_THAT(wishes(), ElementsAre("nb-a1-v1", "nb-a2-v1")) << place;

    Sync("nb-a3-v1", true);
    EXPECT_TRUE(test::Eventually([&] { return SyncedFiles().size() == 3; })) << place;
    sync.reset();
    StartService();
    sync.emplace(*service, "ann");
    EXPECT_THAT(SyncedFiles(), ElementsAre("a1", "a2", "a3")) << place;
    EXPECT_THAT(wishes(), ElementsAre("nb-a1-v1", "nb-a2-v1", "nb-a3-v1")) << place;
    // Only the first catch-up after the loss takes the fonts for wishes: they are not another user's.
    sync.emplace(*service, "bob");
    EXPECT_THAT(service->SyncWishes("bob"), testing::Optional(IsEmpty())) << place;
    sync.reset();

    std::filesystem::remove_all(folder / "Nimbra");
    std::filesystem::remove_all(folder / (place + ".damaged"));
    std::filesystem::remove_all(mirrant::SystemFontsFolder());
    StartService();
  }
  EXPECT_THAT(os::ListDirectory(outside), testing::Optional(ElementsAre("thesis.doc")));
}

// A start that cannot note the loss leaves everything as it is, and a folder is no note of it.
TEST_F(Nimbra, OnlyTheServicesOwnMarkOfLostRecordsRestoresTheWishes) {
  const std::string mark = folder / "Nimbra/records-lost";
  const auto loseTheRecords = [&] {
    std::optional<mirrant::SyncService> sync(std::in_place, *service, "ann");
    ASSERT_THAT(SyncedFiles(), ElementsAre("a1"));
    sync.reset();
    std::filesystem::remove_all(folder / "Nimbra/users");
    test::WriteFile(folder / "Nimbra/users", "in the way");
  };
  Sync("nb-a1-v1", true);
  loseTheRecords();
  {
    const os::WriteFaults full([&](const std::string& path) {
      return path.starts_with(mark) ? std::make_error_code(std::errc::no_space_on_device) : std::error_code();
    });
    StartService();
  }
  EXPECT_EQ(os::ReadFile(folder / "Nimbra/users", 1 << 10), "in the way");
  std::optional<mirrant::SyncService> sync(std::in_place, *service, "ann");
  EXPECT_THAT(SyncedFiles(), ElementsAre("a1"));
  sync.reset();
  StartService();
  sync.emplace(*service, "ann");
  EXPECT_THAT(service->SyncWishes("ann"), testing::Optional(testing::SizeIs(1)));
  sync.reset();

  // Without a loss, bob's catch-up takes nothing of ann's.
  test::WriteFile(mark + "/kept", "the user's");
  StartService();
  sync.emplace(*service, "bob");
  EXPECT_THAT(service->SyncWishes("bob"), testing::Optional(IsEmpty()));
  EXPECT_THAT(SyncedFiles(), IsEmpty());
  sync.reset();

  // With one, the folder is set aside for the mark.
  loseTheRecords();
  StartService();
  EXPECT_EQ(os::ReadFile(mark + ".damaged/kept", 1 << 10), "the user's");
  sync.emplace(*service, "ann");
  EXPECT_THAT(SyncedFiles(), ElementsAre("a1"));
  EXPECT_THAT(service->SyncWishes("ann"), testing::Optional(testing::SizeIs(1)));
  sync.reset();

  // A second loss before a start that restores them finds the service's own mark, and keeps it as it is.
  loseTheRecords();
  StartService();
  std::filesystem::remove(folder / "Nimbra/users");
  test::WriteFile(folder / "Nimbra/users", "in the way");
  StartService();
  std::vector<std::string> marks;
  const auto names = os::ListDirectory(folder / "Nimbra");
  for (const std::string& name : names.value()) {
    if (name.starts_with("records-lost")) marks.push_back(name);
  }
  EXPECT_THAT(marks, testing::UnorderedElementsAre("records-lost", "records-lost.damaged"));
  EXPECT_TRUE(os::Inspect(mark)->isRegularFile);
  sync.emplace(*service, "ann");
  EXPECT_THAT(SyncedFiles(), ElementsAre("a1"));
  EXPECT_THAT(service->SyncWishes("ann"), testing::Optional(testing::SizeIs(1)));
  sync.reset();

  // A wish that finds the records lost and cannot note it records nothing: beside no others, it would pass for all of
  // the user's wishes at the next start.
  const std::string users = folder / "Nimbra/users";
  const std::string wishes = users + "/" + os::ListDirectory(users).value().at(0) + "/wishes";
  std::filesystem::remove_all(wishes);
  test::WriteFile(wishes, "in the way");
  {
    const os::WriteFaults full([&](const std::string& path) {
      return path.starts_with(mark) ? std::make_error_code(std::errc::no_space_on_device) : std::error_code();
    });
    Sync("nb-a2-v1", true);
  }
  EXPECT_EQ(os::ReadFile(wishes, 1 << 10), "in the way");
  StartService();
  sync.emplace(*service, "ann");
  EXPECT_THAT(SyncedFiles(), ElementsAre("a1"));
  EXPECT_THAT(service->SyncWishes("ann"), testing::Optional(testing::SizeIs(1)));
}

/// Every name below `top`, none when nothing is there.
std::set<std::string> NamesBelow(const std::string& top) {
  std::set<std::string> names;
  if (!std::filesystem::exists(top)) return names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(top)) names.insert(entry.path());
  return names;
}

// A mark lost in a power cut would leave the next start to take every delivered font for unwanted.
TEST_F(Nimbra, TheMarkOfLostRecordsReachesTheDiskWithItsName) {
  std::filesystem::remove_all(folder / "Nimbra");
  const os::SyncRecord record;
  StartService();
  const std::vector<std::string> synced = record.Synced();
  const auto named = std::ranges::find(synced, folder / "Nimbra/records-lost");
  ASSERT_NE(named, synced.end());
  EXPECT_NE(std::find(named, synced.end(), folder / "Nimbra/"), synced.end());
}

// The record of one user's wishes is a folder of the service's own. Whatever stands in its place, or in the place of
// the user's folder, the delivered fonts stay; nothing is read, written or removed where a link leads; and what was
// set aside is told.
TEST_F(Nimbra, WhatStandsInThePlaceOfAUsersWishesNeitherUnwantsTheFontsNorLeadsOutOfTheDataFolder) {
  const std::string outside = folder / "outside";
  struct Case {
    const char* what;
    std::string place;  ///< Below the user's folder; empty for the user's folder itself.
    void (*put)(const std::string& path, const std::string& outside);
    bool unreadable = false;
  };
  const auto file = [](const std::string& path, const std::string&) {
    std::filesystem::remove_all(path);
    test::WriteFile(path, "in the way");
  };
  const auto pipe = [](const std::string& path, const std::string&) {
    std::filesystem::remove_all(path);
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  };
  const auto link = [](const std::string& path, const std::string& to) {
    std::filesystem::rename(path, to);
    std::filesystem::create_directory_symlink(to, path);
  };
  const Case kCases[] = {
      {"a file", "/wishes", file}, {"a pipe", "/wishes", pipe}, {"a link", "/wishes", link},
      {"a file", "", file},        {"a link", "", link},        {"unreadable", "/wishes", [](auto&, auto&) {}, true},
  };
  std::vector<std::pair<std::string, std::string>> told;
  os::OnSetAside([&](const std::string& path, const std::string& aside) { told.emplace_back(path, aside); });
  for (const Case& tried : kCases) {
    SCOPED_TRACE(std::string(tried.what) + " at " + tried.place);
    told.clear();
    Sync("nb-a1-v1", true);
    Sync("nb-a2-v1", true);
    std::optional<mirrant::SyncService> sync(std::in_place, *service, "ann");
    ASSERT_THAT(SyncedFiles(), ElementsAre("a1", "a2"));
    sync.reset();

    const std::string users = folder / "Nimbra/users";
    const std::string path = users + "/" + os::ListDirectory(users).value().at(0) + tried.place;
    tried.put(path, outside);
    const std::set<std::string> outsideBefore = NamesBelow(outside);
    {
      std::optional<os::ReadFaults> unreadable;
      if (tried.unreadable) {
        unreadable.emplace([&](const std::string& read) {
          return read == path ? std::make_error_code(std::errc::permission_denied) : std::error_code();
        });
      }
      StartService();
      sync.emplace(*service, "ann");
      EXPECT_THAT(SyncedFiles(), ElementsAre("a1", "a2"));
      if (!tried.unreadable) {
        EXPECT_THAT(told, ElementsAre(testing::Pair(path, path + ".damaged")));
        EXPECT_THAT(service->SyncWishes("ann"), testing::Optional(testing::SizeIs(2)));
      } else {
        EXPECT_EQ(service->SyncWishes("ann"), std::nullopt);
      }
      // An activation and a deactivation afterwards act inside the data folder alone.
      Sync("nb-a3-v1", true);
      Sync("nb-a1-v1", false);
      sync.reset();
    }
    EXPECT_EQ(NamesBelow(outside), outsideBefore);
    StartService();
    sync.emplace(*service, "ann");
    EXPECT_THAT(SyncedFiles(), ElementsAre("a2", "a3"));
    sync.reset();

    std::filesystem::remove_all(folder / "Nimbra");
    std::filesystem::remove_all(mirrant::SystemFontsFolder());
    std::filesystem::remove_all(outside);
    StartService();
  }
  os::OnSetAside({});
}

// A kill between the fonts of a family leaves the family neither partly active for good, nor at the next start.
using NimbraThreads = Nimbra;

// The client, the service and Mirrant say "Any thread" in their headers; here two threads set Mirrant's delay, grant
// a subscription and take the service's details, wish fonts, each through a client of its own, and mark favourites
// through one client at once, while they read the service's records and Mirrant delivers.
TEST_F(NimbraThreads, TheClientTheServiceAndMirrantTakeWishesAndFavoritesFromTwoThreadsAtOnce) {
  NBDTaskManager second;
  second.InitializeV2({.userID = "ann", .accessToken = "token"});
  mirrant::SyncService sync(*service, "ann");
  test::OnTwoThreadsAtOnce([&](int thread) {
    sync.SetDelay(0ms);
    NBDTaskManager& own = thread == 0 ? client : second;
    std::promise<void> granted;
    own.GrantSubscription("", [&](auto) { granted.set_value(); });
    EXPECT_THAT(own.InitCDNDetails("1.1.0", "en_US", "").token, testing::StartsWith("exp="));
    granted.get_future().wait();
    const auto wish = [&](const std::string& fontId, bool wanted) {
      Ask<std::vector<NimbraTaskResult>>([&](auto done) { own.SyncFont(fontId, wanted, done); });
    };
    const std::string kept = thread == 0 ? "nb-a1-v1" : "nb-a3-v1";
    const std::string dropped = thread == 0 ? "nb-a2-v1" : "nb-a4-v1";
    const std::string family = "family-" + std::to_string(thread + 1);
    wish(kept, true);
    wish(dropped, true);
    wish(dropped, false);
    Ask<bool>([&](auto done) { client.SetFavorite(family, true, [done](auto error) { done(true, error); }); });
    service->SetFavorite("bob", family, thread == 0);
    EXPECT_THAT(service->Favorites("ann"), testing::Contains(family));
    EXPECT_THAT(service->SyncWishes("ann"),
                testing::Optional(testing::Contains(testing::Field(&OfferedFont::id, kept))));
    sync.SetDelay(0ms);
  });
  // No wish comes meanwhile, so what the controls of Mirrant leave is set once more.
  test::OnTwoThreadsAtOnce([&](int) {
    sync.NeverDeliver();
    sync.SetDelay(0ms);
  });
  sync.SetDelay(0ms);
  EXPECT_THAT(service->Favorites("ann"), ElementsAre("family-1", "family-2"));
  EXPECT_THAT(service->Favorites("bob"), ElementsAre("family-1"));
  EXPECT_TRUE(test::Eventually([] { return SyncedFiles() == std::vector<std::string>{"a1", "a3"}; }));
}

// Two threads wish one family at once, one wanting it and one not, each through a client of its own. Whichever came
// last, Mirrant ends with what the record of the wishes says: it hears the wishes in the order they were recorded.
TEST_F(NimbraThreads, OppositeWishesOfOneFamilyFromTwoThreadsAtOnceLeaveTheDeliveredFontsAsTheRecordSays) {
  constexpr int kFamilies = 20;
  constexpr int kStyles = 8;
  service->SetFonts(GenerateFonts(kFamilies, kStyles, test::kCffFontFile));
  NBDTaskManager second;
  second.InitializeV2({.userID = "ann", .accessToken = "token"});
  mirrant::SyncService sync(*service, "ann");
  std::array<int, 2> rounds{};
  test::OnTwoThreadsAtOnce(
      [&](int thread) {
        // Both threads are in the same round, so they wish the same family.
        const int family = rounds[thread]++;
        std::vector<std::string> ids;
        for (int style = 1; style <= kStyles; ++style)
          ids.push_back("nb-a" + std::to_string(family * kStyles + style) + "-v1");
        const auto [results, error] = Ask<std::vector<NimbraTaskResult>>(
            [&](auto done) { (thread == 0 ? client : second).SyncFamily(ids, thread == 0, done); });
        EXPECT_EQ(error, ErrorKind::kNone);
        EXPECT_EQ(results.size(), ids.size());
      },
      kFamilies);
  const auto wished = [&] {
    std::vector<std::string> names;
    for (const OfferedFont& font : service->SyncWishes("ann").value_or(std::vector<OfferedFont>()))
      names.push_back(font.id.substr(3, font.id.size() - 6));
    std::ranges::sort(names);
    return names;
  };
  EXPECT_FALSE(wished().empty());
  EXPECT_TRUE(test::Eventually([&] { return SyncedFiles() == wished(); }, 5s))
      << testing::PrintToString(SyncedFiles()) << " delivered, " << testing::PrintToString(wished()) << " wished";
}

// The rest of what the client asks, and how a test scripts the service, from two threads at once: each answer is the
// one that its own thread was due.
TEST_F(NimbraThreads, TheClientsOtherRequestsAndTheServicesScriptTakeCallsFromTwoThreadsAtOnce) {
  const std::string fontBytes = test::Contents(test::kCffFontFile);
  const struct {
    const char* what;
    std::function<void(int)> call;
  } cases[] = {
      {"the catalogue and the fonts",
       [&](int thread) {
         service->SetGzip(thread == 0);
         service->SetFonts(GenerateFonts(2, 2, test::kCffFontFile));
         const NimbraCDNResult details = Details();
         EXPECT_EQ(details.status, ErrorKind::kNone);
         const auto [catalogue, catalogueError] =
             Ask<std::string>([&](auto done) { client.GetFamilies(details.token, "", details.catalogUrl, done); });
         EXPECT_EQ(catalogueError, ErrorKind::kNone);
         EXPECT_FALSE(catalogue.empty());
         const std::string id = thread == 0 ? "nb-a1-v1" : "nb-a4-v1";
         const auto font = Ask<std::string>(
             [&](auto done) { client.GetFont(id, details.downloadUrl, details.token, TaskPriority::kHigh, done); });
         EXPECT_TRUE(font == std::pair(fontBytes, ErrorKind::kNone));
         const auto [found, findError] = Ask<std::vector<BulkFindFontTaskResult>>([&](auto done) {
           client.BulkFindFonts({"Family2-Bold", "Nothing"}, "en_US", done);
         });
         ASSERT_EQ(found.size(), 2U);
         EXPECT_EQ(found[0].fontId, "nb-a4-v1");
         EXPECT_TRUE(found[1].fontId.empty());
       }},
      {"the scripted answers",
       [&](int thread) {
         // Each thread scripts one failure before it asks, so every ask meets one.
         service->FailNext(RequestKind::kFavoriteCount, ErrorKind::kOffline);
         EXPECT_EQ(Ask<NimbraTaskResult>([&](auto done) { client.GetFavoriteFamiliesCount("", done); }).second,
                   ErrorKind::kOffline);
         service->AnswerNextWith(RequestKind::kFavoritePage, "page");
         EXPECT_EQ(Ask<std::string>([&](auto done) { client.GetFavoriteFamilies("", 1, done); }).first, "page");
         service->SetEntitlement(thread == 0 ? "full" : "trial");
         service->SetTokenLifetime(thread == 0 ? 24h : 12h);
         const auto granted = std::make_shared<std::promise<bool>>();
         client.GrantSubscription("", [granted](const TaskErrorPtr& error) { granted->set_value(!error); });
         EXPECT_TRUE(granted->get_future().get());
         service->Hold(RequestKind::kFontUse);
         service->Release(RequestKind::kFontUse);
         const auto used = std::make_shared<std::promise<std::int32_t>>();
         client.UseFont("[]", [used](std::int32_t answer) { used->set_value(answer); });
         EXPECT_EQ(used->get_future().get(), NBDTaskManager::kReportAccepted);
       }},
  };
  for (const auto& [what, call] : cases) {
    SCOPED_TRACE(what);
    test::OnTwoThreadsAtOnce(call);
  }
  // Every request is remembered once.
  EXPECT_EQ(service->Requests(RequestKind::kFont).size(), 2U * 20);
  EXPECT_EQ(service->Requests(RequestKind::kFavoriteCount).size(), 2U * 20);
  EXPECT_EQ(service->Requests(RequestKind::kFontUse).size(), 2U * 20);
}

TEST(NimbraKilled, AFamilyThatWasWishedWhenTheServiceWasKilledMidwayIsWishedWholeAtTheNextStart) {
  const test::TempFolder folder;
  const std::vector<OfferedFont> fonts = GenerateFonts(1, 3, test::kCffFontFile);
  const std::vector<std::string> family = {"nb-a1-v1", "nb-a2-v1", "nb-a3-v1"};
  for (const bool wanted : {true, false}) {
    SCOPED_TRACE(wanted ? "activated" : "deactivated");
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
      os::SetDataFolder(folder.Path());
      Service service(fonts);
      NBDTaskManager client;
      client.InitializeV2({.userID = "ann", .accessToken = "token"});
      // Killed as the second font's wish is about to be recorded, once the first one's is.
      std::mutex mutex;
      std::set<std::string> recorded;
      const os::WriteFaults kill(
          [&](const std::string& path) {
            const std::size_t member = path.find("/wishes/nb-");
            if (member == std::string::npos) return std::error_code();
            const std::scoped_lock lock(mutex);
            recorded.insert(path.substr(member, path.find('-', member + 11) - member));
            if (recorded.size() == 2) _exit(0);
            return std::error_code();
          },
          os::WriteFaults::Reach::kEveryChange);
      std::promise<void> answered;
      client.SyncFamily(family, wanted, [&](auto&&...) { answered.set_value(); });
      answered.get_future().wait();
      _exit(1);
    }
    int status = -1;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "not killed midway";

    os::SetDataFolder(folder.Path());
    Service service(fonts);
    const mirrant::SyncService sync(service, "ann");
    std::vector<std::string> wished;
    const auto wishes = service.SyncWishes("ann");
    for (const OfferedFont& font : wishes.value()) wished.push_back(font.id);
    EXPECT_EQ(wished, wanted ? family : std::vector<std::string>());
    const std::vector<std::string> delivered = {"a1", "a2", "a3"};
    EXPECT_EQ(SyncedFiles(), wanted ? delivered : std::vector<std::string>());
    const std::string user = folder / "Nimbra/users";
    EXPECT_THAT(os::ListDirectory(user + "/" + os::ListDirectory(user).value().at(0)),
                testing::Optional(testing::UnorderedElementsAre("wishes")))
        << "the record of the change is left";
  }
}

// A record of favourites that cannot be read is no record of none: the client would clear every star it shows.
TEST_F(Nimbra, FavoritesThatCannotBeReadAreAnErrorAndNoneAtAll) {
  Ask<bool>([&](auto done) { client.SetFavorite("family-1", true, [done](auto error) { done(true, error); }); });
  const std::string users = folder / "Nimbra/users";
  const std::string favorites = users + "/" + os::ListDirectory(users).value().at(0) + "/favorites";
  const os::ReadFaults unreadable([&](const std::string& path) {
    return path == favorites ? std::make_error_code(std::errc::permission_denied) : std::error_code();
  });
  EXPECT_EQ(Ask<NimbraTaskResult>([&](auto done) { client.GetFavoriteFamiliesCount("", done); }).second,
            ErrorKind::kUnreachable);
  EXPECT_EQ(Ask<std::string>([&](auto done) { client.GetFavoriteFamilies("", 1, done); }).second,
            ErrorKind::kUnreachable);
}

// An instance killed midway through a family's change leaves its record; a later change in an instance that lives on
// is the user's last word, and the next start must not complete the older one over it.
TEST_F(Nimbra, AChangeThatAKillCutShortIsCompletedBeforeALaterOneAndNeverOverIt) {
  Sync("nb-a1-v1", true);
  Sync("nb-a2-v1", true);
  const std::string users = folder / "Nimbra/users";
  const std::string user = users + "/" + os::ListDirectory(users).value().at(0);
  // Killed as it deactivated the family, once the first font's wish was gone.
  test::WriteFile(user + "/wishes-change-0f", "-\nnb-a1-v1\nnb-a2-v1\n");
  std::filesystem::remove(user + "/wishes/nb-a1-v1");
  std::vector<std::pair<std::string, bool>> told;
  service->SetSyncListener(
      [&](const std::string&, const OfferedFont& font, bool wanted) { told.emplace_back(font.id, wanted); });
  Sync("nb-a1-v1", true);
  // The record is completed first, and its fonts are told.
  EXPECT_THAT(told, ElementsAre(testing::Pair("nb-a1-v1", false), testing::Pair("nb-a2-v1", false),
                                testing::Pair("nb-a1-v1", true)));
  Sync("nb-a2-v1", true);

  StartService();
  const mirrant::SyncService sync(*service, "ann");
  std::vector<std::string> wished;
  const auto wishes = service->SyncWishes("ann");
  for (const OfferedFont& font : wishes.value()) wished.push_back(font.id);
  EXPECT_THAT(wished, ElementsAre("nb-a1-v1", "nb-a2-v1"));
  EXPECT_THAT(SyncedFiles(), ElementsAre("a1", "a2"));
  EXPECT_THAT(os::ListDirectory(user), testing::Optional(testing::UnorderedElementsAre("wishes")));
}

// A record of a change that the disk damaged is set aside at the next start, and the wishes stay as they were.
TEST_F(Nimbra, ADamagedRecordOfAChangeIsSetAsideAndChangesNoWish) {
  const struct {
    const char* name;
    std::string_view bytes;
  } kDamages[] = {
      {"a flipped bit in its sign", "*\nnb-a1-v1\n"},
      {"cut short", "-\nnb-a1-v1"},
      {"an empty line", "-\n\nnb-a1-v1\n"},
      {"empty", ""},
  };
  Sync("nb-a1-v1", true);
  Sync("nb-a2-v1", true);
  const std::string users = folder / "Nimbra/users";
  const std::string record = users + "/" + os::ListDirectory(users).value().at(0) + "/wishes-change-0f";
  for (const auto& damage : kDamages) {
    SCOPED_TRACE(damage.name);
    test::WriteFile(record, damage.bytes);
    // The second start finds what the first set aside, and leaves it for whoever wants to look.
    for (int start = 0; start < 2; ++start) {
      StartService();
      const mirrant::SyncService sync(*service, "ann");
    }
    std::vector<std::string> wished;
    const auto wishes = service->SyncWishes("ann");
    for (const OfferedFont& font : wishes.value()) wished.push_back(font.id);
    // Asserted, so that a damage read as a change stops here.
    ASSERT_THAT(wished, ElementsAre("nb-a1-v1", "nb-a2-v1"));
    ASSERT_THAT(SyncedFiles(), ElementsAre("a1", "a2"));
    ASSERT_FALSE(os::NameExists(record));
    ASSERT_EQ(test::Contents(record + ".damaged"), damage.bytes);
    ASSERT_THAT(os::ListDirectory(std::filesystem::path(record).parent_path()),
                testing::Optional(testing::UnorderedElementsAre("wishes", "wishes-change-0f.damaged")));
    std::filesystem::remove(record + ".damaged");
  }
}

// Another start may be completing an older change, holding its record's lock: a change waits for it to end, or the
// older change would land over this one, the user's last word.
TEST_F(Nimbra, AChangeWaitsForTheStartThatCompletesAnOlderOne) {
  Sync("nb-a1-v1", true);
  Sync("nb-a2-v1", true);
  const std::string users = folder / "Nimbra/users";
  const std::string user = users + "/" + os::ListDirectory(users).value().at(0);
  const std::string record = user + "/wishes-change-0f";
  test::WriteFile(record, "-\nnb-a1-v1\nnb-a2-v1\n");
  os::FileLock completer(record + ".lock");
  ASSERT_TRUE(completer.TryLock());
  auto later = std::async(std::launch::async, [&] { Sync("nb-a1-v1", true); });
  ASSERT_EQ(later.wait_for(300ms), std::future_status::timeout) << "it went on beside the older change";

  // The other start completes the older change and lets go.
  std::filesystem::remove(user + "/wishes/nb-a1-v1");
  std::filesystem::remove(user + "/wishes/nb-a2-v1");
  std::filesystem::remove(record);
  completer.Unlock();
  later.get();
  std::vector<std::string> wished;
  const auto wishes = service->SyncWishes("ann");
  for (const OfferedFont& font : wishes.value()) wished.push_back(font.id);
  EXPECT_THAT(wished, ElementsAre("nb-a1-v1"));
}

TEST_F(Nimbra, NeitherTheServiceNorMirrantFollowsALinkOutOfTheDataFolderOrWaitsForAPipe) {
  // Mirrant's folder leads to where a user keeps their own files, and the service's stamp is a pipe.
  const std::string outside = folder / "outside";
  test::WriteFile(outside + "/thesis.doc", "the user's");
  std::filesystem::create_directories(std::filesystem::path(mirrant::SystemFontsFolder()).parent_path());
  std::filesystem::create_directory_symlink(outside, mirrant::SystemFontsFolder());
  const std::string stamp = folder / "Nimbra/edition";
  std::filesystem::remove(stamp);
  ASSERT_EQ(mkfifo(stamp.c_str(), 0600), 0);
  StartService();
  EXPECT_TRUE(os::Inspect(stamp)->isRegularFile);

  Sync("nb-a1-v1", true);
  const mirrant::SyncService sync(*service, "ann");
  EXPECT_THAT(os::ListDirectory(outside), testing::Optional(ElementsAre("thesis.doc")));
  EXPECT_EQ(test::Contents(outside + "/thesis.doc"), "the user's");
  EXPECT_TRUE(std::filesystem::is_symlink(mirrant::SystemFontsFolder() + ".damaged"));
  EXPECT_THAT(os::ListDirectory(mirrant::SystemFontsFolder()), testing::Optional(ElementsAre("a1")));
}

}  // namespace
}  // namespace nimbra
