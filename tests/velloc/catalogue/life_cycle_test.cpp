#include <fmt/core.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <limits>
#include <random>
#include <span>

#include "catalogue/catalog_store.h"
#include "catalogue/font_manager.h"
#include "fixtures.h"
#include "mirrant/sync_service.h"
#include "nimbra/json.h"
#include "os/file_lock.h"
#include "runtime/async_jobs.h"
#include "runtime/library_status.h"
#include "storage/gzip.h"

namespace vl {
namespace {

using enum VLStatusCode;
using enum VLErrorCode;
using plexar::serialize::JsonValue;
using VellocLifeCycle = LibraryTest;

/// The value with every string and number that `replace` answers for in its place.
JsonValue Replaced(const JsonValue& value, const std::function<std::optional<JsonValue>(const JsonValue&)>& replace) {
  if (value.GetType() == JsonValue::Type::kList) {
    JsonValue::List elements = value.GetList();
    for (JsonValue& element : elements) element = Replaced(element, replace);
    return JsonValue(elements);
  }
  if (value.GetType() == JsonValue::Type::kObject) {
    JsonValue::Map members = value.GetMap();
    for (auto& [name, member] : members) member = Replaced(member, replace);
    return JsonValue(members);
  }
  return replace(value).value_or(value);
}

/// Each string a number and each number a string.
std::optional<JsonValue> SwapType(const JsonValue& value) {
  if (value.GetType() == JsonValue::Type::kString) return JsonValue(std::int64_t{7});
  if (value.GetType() == JsonValue::Type::kNumber) return JsonValue(std::to_string(value.GetNumber()));
  return std::nullopt;
}

/// The value with one entry swapped as `SwapType` swaps it, the rest as it was: `path` leads to the entry through the
/// positions of lists and the names of members.
JsonValue WithEntrySpoiled(const JsonValue& value, std::span<const std::string_view> path) {
  if (path.empty()) return Replaced(value, SwapType);
  if (value.GetType() == JsonValue::Type::kList) {
    JsonValue::List elements = value.GetList();
    JsonValue& element = elements.at(std::stoul(std::string(path.front())));
    element = WithEntrySpoiled(element, path.subspan(1));
    return JsonValue(elements);
  }
  JsonValue::Map members = value.GetMap();
  JsonValue& member = members.at(std::string(path.front()));
  member = WithEntrySpoiled(member, path.subspan(1));
  return JsonValue(members);
}

JsonValue WithEntrySpoiled(const JsonValue& value, std::initializer_list<std::string_view> path) {
  return WithEntrySpoiled(value, std::span(path.begin(), path.size()));
}

std::function<std::optional<JsonValue>(const JsonValue&)> EveryNumberAs(double number) {
  const JsonValue extreme = *plexar::serialize::JsonDecode(fmt::format("{}", number));
  return [extreme](const JsonValue& value) {
    return value.GetType() == JsonValue::Type::kNumber ? std::optional(extreme) : std::nullopt;
  };
}

TEST_F(VellocLifeCycle, AColdStartStoresTheCatalogueAndLeavesNoLockFile) {
  service->SetGzip(false);
  Start();
  EXPECT_THAT(clientId, testing::MatchesRegex("[0-9a-f]{16}"));
  EXPECT_THAT(statuses.All(), ElementsAre(Working_Initializing, Working_Initialized, Done_Initialized));
  EXPECT_THAT(setSizes.All(), ElementsAre(3));
  EXPECT_EQ(VLInitialize(params), "");

  std::string json;
  EXPECT_TRUE(utils::DecompressGzip(test::Contents(catalogFile), json));
  EXPECT_THAT(json, HasSubstr("Family 3 Bold"));
  EXPECT_EQ(test::Contents(cacheFolder + ".m/.md"), R"({"tracking_user_entitlement":"full"})");
  fontEvents.Await(3);
  EXPECT_THAT(NamesIn(fontsFolder), ElementsAre(".a1", ".a3", ".a5"));
  EXPECT_THAT(LockFiles(), IsEmpty());
}

TEST_F(VellocLifeCycle, ARestartSendsTheStoredDateAndBuildsTheSameModelFromDisk) {
  (void)ChildProcess([&] {
    StartAndSettle();
    Terminate();
  });
  const auto stored = std::chrono::sys_days(std::chrono::year(2037) / 12 / 9) + 11h + 7min + 5s;
  os::SetModifiedTime(catalogFile, stored);
  Trace();
  Start();

  EXPECT_THAT(service->Requests(RequestKind::kCatalog).at(0).subjects, ElementsAre("Wed, 09 Dec 2037 11:07:05 GMT"));
  EXPECT_THAT(Log(), HasSubstr("Received families json list is empty"));
  EXPECT_THAT(statuses.All(), ElementsAre(Working_Initializing, Working_Initialized, Done_Initialized));
  EXPECT_THAT(Names(VLGetExploreFonts()), ElementsAre("Family 1", "Family 2", "Family 3"));
  EXPECT_THAT(familyEvents.All(), SizeIs(3));
  EXPECT_LT(os::Inspect(catalogFile)->modified, stored);
  AwaitLoop();
  EXPECT_EQ(Count(RequestKind::kFont), 0);
}

TEST_F(VellocLifeCycle, OfTwoProcessesOneDownloadsTheCatalogueAndTheOtherWaitsForIt) {
  const ChildProcess downloader([&] {
    service->Hold(RequestKind::kCatalog);
    Initialize();
    AwaitRequests(RequestKind::kCatalog, 1);
    Signal("asked");
    AwaitSignal("waiting");
    service->Release(RequestKind::kCatalog);
    AwaitStatus(Done_Initialized);
    Terminate();
  });
  AwaitSignal("asked");
  Trace();
  Initialize();
  AwaitLog("TimedLockSharable called for : 20000ms!");
  Signal("waiting");
  AwaitStatus(Done_Initialized);
  EXPECT_EQ(VLGetExploreFonts().GetNumFontFamilies(), 3);
  EXPECT_EQ(Count(RequestKind::kCatalog), 0);
}

TEST_F(VellocLifeCycle, WithoutACatalogueAddressNothingIsAskedAndTheDownloadLockIsLeftAsItWas) {
  // Another process's download marker, whose catalogue never arrived: the request waits on it, then needs a download.
  test::WriteFile(catalogFile + ".dtmp", "");
  service->AnswerNextWith(RequestKind::kCdnDetails, "");
  Initialize();
  EXPECT_THAT(errors.Await(1),
              ElementsAre(VLError{Error_NimbraUnreachable, "Not able to get nimbra URL for fetching catalog", true}));
  AwaitStatus(Error_Encountered);
  EXPECT_EQ(Count(RequestKind::kCatalog), 0);
  // The shared lock of the wait is still held; the font manager gives it back, not the request.
  os::FileLock otherProcess(catalogFile + ".dtmp");
  EXPECT_FALSE(otherProcess.TryLock());
}

TEST_F(VellocLifeCycle, ACatalogueThatIsNotJsonIsAskedForFourTimes) {
  // The lock file that giving up tries has gone again by the time the clients hear of it. Kept in the fixture's
  // parameters, so it must not count into a local of this test.
  const auto probeLeftAtError = std::make_shared<Journal<bool>>();
  params.statusCallback = [this, probeLeftAtError, tell = params.statusCallback](void* data, VLStatusCode status,
                                                                                 const VLError& error) {
    if (status == Error_Encountered) probeLeftAtError->Add(os::Exists(catalogFile + ".tmp"));
    return tell(data, status, error);
  };
  service->AnswerNextWith(RequestKind::kCatalog, "not json", 4);
  Initialize();
  EXPECT_THAT(errors.Await(1),
              ElementsAre(VLError{Error_JsonParseError, "Exception occurred while parsing the families json.", true}));
  EXPECT_THAT(statuses.Await(2), ElementsAre(Working_Initializing, Error_Encountered));
  EXPECT_EQ(Count(RequestKind::kCatalog), 4);
  EXPECT_FALSE(os::Exists(catalogFile));
  EXPECT_THAT(LockFiles(), IsEmpty());
  EXPECT_THAT(probeLeftAtError->All(), ElementsAre(false));
}

TEST_F(VellocLifeCycle, DamagedOrOutdatedStoredFilesLeadToAFullDownload) {
  const auto spoilChecksum = [&] {
    constexpr std::size_t kTrailerSize = 8;
    std::string bytes = test::Contents(catalogFile);
    ++bytes.at(bytes.size() - kTrailerSize);
    test::WriteFile(catalogFile, bytes);
  };
  // JSON that is no catalogue, stored under a date that the service answers with "not modified".
  const auto storeAsCatalogue = [&](const std::function<std::string(JsonValue)>& spoil) {
    return [&, spoil] {
      std::string json;
      ASSERT_TRUE(utils::DecompressGzip(test::Contents(catalogFile), json));
      std::string gzip;
      ASSERT_TRUE(utils::CompressToGzip(spoil(*plexar::serialize::JsonDecode(json)), gzip));
      test::WriteFile(catalogFile, gzip);
    };
  };
  using Limits = std::numeric_limits<double>;
  // A copy that lost one family or one font would lose it at every start, with the service answering "not modified".
  const std::function<void()> kDamages[] = {
      spoilChecksum,
      [&] { test::WriteFile(catalogFile, "not gzip"); },
      storeAsCatalogue([](const JsonValue&) { return std::string("null"); }),
      storeAsCatalogue([](const JsonValue&) { return std::string("[]"); }),
      storeAsCatalogue([](const JsonValue& catalog) { return JsonEncode(Replaced(catalog, SwapType)); }),
      storeAsCatalogue([](const JsonValue& catalog) { return JsonEncode(WithEntrySpoiled(catalog, {"1"})); }),
      storeAsCatalogue([](const JsonValue& catalog) {
        return JsonEncode(WithEntrySpoiled(catalog, {"2", "fonts", "1"}));
      }),
      storeAsCatalogue(
          [](const JsonValue& catalog) { return JsonEncode(Replaced(catalog, EveryNumberAs(Limits::max()))); }),
      storeAsCatalogue(
          [](const JsonValue& catalog) { return JsonEncode(Replaced(catalog, EveryNumberAs(Limits::lowest()))); }),
      [&] { test::WriteFile(cacheFolder + ".m/.md", "[1]"); },
      [&] { test::WriteFile(cacheFolder + ".m/.md", R"({"other":"kept","tracking_user_entitlement":"trial"})"); }};
  const auto fonts = [] {
    std::uint64_t count = 0;
    const VLFontSet set = VLGetExploreFonts();
    for (std::uint64_t family = 0; family < set.GetNumFontFamilies(); ++family)
      count += set.GetNthFontFamily(family).GetNumFonts();
    return count;
  };
  Start();
  for (std::size_t damage = 0; damage < std::size(kDamages); ++damage) {
    SCOPED_TRACE(damage);
    Terminate();
    kDamages[damage]();
    Start();
    EXPECT_THAT(service->Requests(RequestKind::kCatalog).back().subjects, ElementsAre(""));
    EXPECT_EQ(VLGetExploreFonts().GetNumFontFamilies(), 3);
    EXPECT_EQ(fonts(), 6);
  }
  EXPECT_EQ(test::Contents(cacheFolder + ".m/.md"), R"({"other":"kept","tracking_user_entitlement":"full"})");
  // What lost entries is kept for whoever wants to look, in the place of the copy kept before.
  std::string json;
  EXPECT_TRUE(utils::DecompressGzip(test::Contents(catalogFile + ".damaged"), json));
  EXPECT_THAT(json, HasSubstr(R"("fonts":[{)"));
  EXPECT_FALSE(os::NameExists(catalogFile + ".damaged-2"));
}

// A service whose own catalogue loses an entry is not asked again and again: once a start, and what it answers serves.
TEST_F(VellocLifeCycle, AStoredCopyThatLostEntriesIsFetchedAgainInFullOnceAStart) {
  Start();
  Terminate();
  std::string json;
  ASSERT_TRUE(utils::DecompressGzip(test::Contents(catalogFile), json));
  const std::string spoiled = JsonEncode(WithEntrySpoiled(*plexar::serialize::JsonDecode(json), {"1"}));
  service->AnswerNextWith(RequestKind::kCatalog, spoiled);
  Start();
  ASSERT_EQ(VLGetExploreFonts().GetNumFontFamilies(), 2) << "what the service answers is what there is";

  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start);
    Terminate();
    const std::size_t before = Count(RequestKind::kCatalog);
    // "Not modified" to the stored copy's date, and then the service's catalogue as it is.
    service->AnswerNextWith(RequestKind::kCatalog, "");
    service->AnswerNextWith(RequestKind::kCatalog, spoiled);
    Start();
    AwaitLoop();
    const auto requests = service->Requests(RequestKind::kCatalog);
    ASSERT_EQ(requests.size(), before + 2);
    EXPECT_THAT(requests.back().subjects, ElementsAre(""));
    EXPECT_EQ(VLGetExploreFonts().GetNumFontFamilies(), 2);
  }

  // Within that start, a refresh that finds the same copy keeps it, rather than downloading the whole catalogue at
  // each refresh: one "not modified" request each.
  for (int refresh = 0; refresh < 2; ++refresh) {
    SCOPED_TRACE(refresh);
    const std::size_t before = Count(RequestKind::kCatalog);
    service->AnswerNextWith(RequestKind::kCatalog, "");
    Refresh();
    AwaitLoop();
    EXPECT_EQ(Count(RequestKind::kCatalog), before + 1);
    EXPECT_EQ(VLGetExploreFonts().GetNumFontFamilies(), 2);
  }

  // Another process may store such a copy after the failed answers of this one's start have spent its retries; the
  // start then serves the copy as it is, rather than nothing. The count is set as those answers leave it.
  Terminate();
  const std::size_t before = Count(RequestKind::kCatalog);
  service->Hold(RequestKind::kCatalog);
  service->AnswerNextWith(RequestKind::kCatalog, "");
  const std::size_t heard = statuses.All().size();
  Initialize();
  AwaitRequests(RequestKind::kCatalog, before + 1);
  FontManager::Current()->Catalogs().SetJsonRetryCount(0);
  service->Release(RequestKind::kCatalog);
  AwaitDone(heard);
  EXPECT_EQ(Count(RequestKind::kCatalog), before + 1);
  EXPECT_EQ(VLGetExploreFonts().GetNumFontFamilies(), 2);
}

// A pipe would keep a reader waiting for good, also the termination that joins it; a huge file would exhaust memory.
TEST_F(VellocLifeCycle, WhatStandsInThePlaceOfAStoredFileOrFolderIsSetAsideOrRefusedAndTheStartWorks) {
  const auto clear = [](const std::string& path) { std::filesystem::remove_all(path); };
  const auto pipe = [&](const std::string& path) {
    clear(path);
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0) << path;
  };
  const auto huge = [&](const std::string& path) {
    constexpr off_t kSixGigabytes = off_t{6} << 30;
    test::WriteFile(path, "");
    ASSERT_EQ(truncate(path.c_str(), kSixGigabytes), 0) << path;
  };
  const auto folderAt = [&](const std::string& path) {
    clear(path);
    test::WriteFile(path + "/kept", "the user's");
  };
  const auto fileAt = [&](const std::string& path) {
    clear(path);
    test::WriteFile(path, "in the way");
  };
  // A link in Velloc's folders leads to someone else's files.
  const std::string outside = folder / "outside";
  const std::vector<std::string> kTheirs = {".123/thesis.doc", ".bashrc", "draft.TMP", "notes.tmp", "report.dtmp"};
  for (const std::string& name : kTheirs) test::WriteFile(outside + "/" + name, "the user's");
  const auto linkAt = [&](const std::string& path) {
    clear(path);
    std::filesystem::create_directory_symlink(outside, path);
  };
  const std::string metadata = cacheFolder + ".m/.md";
  const std::string trace = cacheFolder + "vl.trace";
  const std::string velloc = folder / "Orvik/velloc";
  const std::string common = velloc + "/common/.1";
  struct Case {
    std::function<void()> damage;
    std::string setAside;  ///< Where what was in the way is kept; empty when it is refused and left where it is.
  };
  const Case kCases[] = {
      {[&] { pipe(catalogFile); }, ""},
      {[&] { pipe(metadata); }, ""},
      {[&] { pipe(trace); }, ""},
      {[&] { pipe(fontsFolder + ".a1"); }, ""},
      {[&] { huge(catalogFile); }, ""},
      {[&] { huge(metadata); }, ""},
      {[&] { huge(trace); }, ""},
      {[&] { folderAt(catalogFile); }, catalogFile + ".damaged/kept"},
      {[&] { fileAt(cacheFolder + ".m/.1.1.0"); }, cacheFolder + ".m/.1.1.0.damaged"},
      {[&] { fileAt(cacheFolder + ".m"); }, cacheFolder + ".m.damaged"},
      {[&] { fileAt(cacheFolder.substr(0, cacheFolder.size() - 1)); }, common + "/.16654208175385433931.damaged"},
      {[&] { fileAt(common); }, common + ".damaged"},
      {[&] { linkAt(cacheFolder + ".f"); }, cacheFolder + ".f.damaged"},
      {[&] { linkAt(common); }, common + ".damaged"},
      {[&] { fileAt(velloc); }, velloc + ".damaged"},
  };
  Start();
  for (const auto& [damage, setAside] : kCases) {
    Terminate();
    damage();
    Start();
    EXPECT_EQ(VLGetExploreFonts().GetNumFontFamilies(), 3) << setAside;
    EXPECT_TRUE(setAside.empty() || os::Exists(setAside)) << setAside;
  }
  std::string json;
  EXPECT_TRUE(utils::DecompressGzip(test::Contents(catalogFile), json));
  for (const std::string& name : kTheirs) EXPECT_EQ(os::ReadFile(outside + "/" + name, 1 << 10), "the user's") << name;
  for (const std::string& name : kTheirs) EXPECT_EQ(os::ReadFile(outside + "/" + name, 1 << 10), "the user's") << name;
}

TEST_F(VellocLifeCycle, TheFirstThreeOfflineFailuresReadAsUnreachableAndARefreshRecovers) {
  service->SetOnline(false);
  Initialize();
  for (std::size_t failures = 1; failures < 4; ++failures) {
    errors.Await(failures);
    VLRefresh("token");
  }
  const VLError unreachable{Error_NimbraUnreachable, "User offline: Not able to get CDN token", true};
  EXPECT_THAT(errors.Await(4),
              ElementsAre(unreachable, unreachable, unreachable, VLError{Error_UserOffline, unreachable.text, true}));

  service->SetOnline(true);
  Refresh("last-token");
  EXPECT_EQ(service->Requests(RequestKind::kCatalog).at(0).accessToken, "last-token");
  EXPECT_EQ(VLGetError(), VLError());
}

TEST_F(VellocLifeCycle, FailuresAreTranslatedByKind) {
  const std::tuple<RequestKind, int, VLErrorCode, const char*> kCases[] = {
      {RequestKind::kInitialize, 200, Error_Unknown, "Unknown error: PlexarTech initialization received an error"},
      {RequestKind::kCdnDetails, 112, Error_Forbidden, "Access is Forbiddden: Not able to get CDN token"},
      {RequestKind::kCdnDetails, 118, Error_None, "No ErrorNot able to get CDN token"},
      {RequestKind::kCatalog, 104, Error_AuthenticationFailure,
       "Authentication failure: Family Json request received an error"}};
  for (const auto& [request, kind, code, text] : kCases) {
    errors.Clear();
    service->FailNext(request, static_cast<ErrorKind>(kind));
    Initialize();
    EXPECT_THAT(errors.Await(1), ElementsAre(VLError{code, text, true}));
    EXPECT_THAT(LockFiles(), IsEmpty());
    Terminate();
  }
}

TEST_F(VellocLifeCycle, AStatusCallbackMayRefreshAfterAnyFatalError) {
  // Kept in the fixture's parameters, so it must not count into a local of this test.
  const auto refreshes = std::make_shared<std::atomic<int>>(0);
  params.statusCallback = [refreshes](void*, VLStatusCode, const VLError& error) {
    if (error.fatal) VLRefresh("token"), ++*refreshes;
    return true;
  };
  service->FailNext(RequestKind::kInitialize, ErrorKind::kBadParameters);
  Initialize();
  EXPECT_TRUE(Eventually([&] { return *refreshes == 1; }));
  Terminate();

  service->FailNext(RequestKind::kCdnDetails, ErrorKind::kInvalidToken);
  service->FailNext(RequestKind::kCatalog, ErrorKind::kUnreachable);
  service->AnswerNextWith(RequestKind::kCatalog, "not json", 4);
  Initialize();
  AwaitStatus(Done_Initialized);
  Terminate();
  EXPECT_EQ(*refreshes, 4);
}

// A fatal error that comes while the catalogue is being published stands: the clients must not hear the library
// say that it is done, and ready, after it has failed.
TEST_F(VellocLifeCycle, AFatalErrorWhileTheCatalogueIsPublishedIsNotFollowedByDone) {
  struct Hold {
    std::atomic<bool> held = false;
    std::atomic<bool> released = false;
  };
  const auto hold = std::make_shared<Hold>();
  // The publication is held in its announcement of the set, on the parser's thread.
  params.fontSetCallback = [hold](void*, const VLFontSet& set) {
    if (set.IsEmpty()) return true;
    hold->held = true;
    EXPECT_TRUE(Eventually([&] { return hold->released.load(); }));
    return true;
  };
  Initialize();
  ASSERT_TRUE(Eventually([&] { return hold->held.load(); }));
  const VLError failed = AsFatal({Error_DiskWriteFailed, "Writing to the disk cache failed"});
  ASSERT_TRUE(ReportError(failed));
  hold->released = true;
  WaitForAsyncJobs();  // The parser's job ends with the publication.

  EXPECT_EQ(GetVlStatus(), Error_Encountered) << VLStatusCodeToString(GetVlStatus());
  EXPECT_FALSE(IsVlReady());
  EXPECT_EQ(VLGetError(), failed);
  const auto heard = statuses.All();
  EXPECT_EQ(std::find(std::ranges::find(heard, Error_Encountered), heard.end(), Done_Initialized), heard.end())
      << "the clients heard Done_Initialized after the fatal error";
}

TEST_F(VellocLifeCycle, ARefreshKeepsTheFontsOfAnUnchangedCatalogueAndDropsThoseOfAnOldOne) {
  StartAndSettle();
  const VLFont held = Family("Family 3").GetNthFont(1);
  Refresh();
  EXPECT_THAT(statuses.All(), ElementsAre(Uninitialized, Working_Initializing, Done_Initialized, Working_Initialized,
                                          Done_Initialized));
  EXPECT_EQ(Family("Family 3").GetNumFonts(), 2);
  Family("Family 3").GetNthFont(1).Sync(false, true);
  EXPECT_EQ(held.GetSyncStatus(), VLFontSyncStatus::kSynced);

  service->SetFonts(Fonts(2));
  os::SetModifiedTime(catalogFile, os::WallTime() - 1h);
  Refresh();
  EXPECT_THAT(setSizes.All(), ElementsAre(3, 0, 2));
  EXPECT_TRUE(Find({"Family3-Bold"}).first.at(0).second.IsEmpty());
  EXPECT_EQ(held.GetFontName(), "Family 3 Bold");
}

TEST_F(VellocLifeCycle, OutsideItsLifeTheLibraryDoesNothing) {
  for (int round = 0; round < 2; ++round) {
    const std::size_t requests = Count(RequestKind::kCdnDetails);
    VLRefresh("token");
    VLPause(false);
    VLResume(false);
    VLError purgeError;
    VLPurgeCacheTask(VLPurgeKind::kDisk, [&](void*, bool, const VLError& error) { return purgeError = error, true; });
    EXPECT_EQ(purgeError, (VLError{Error_Unknown, "VLPurgeCacheTask: Fatal error, no Font Manager!", true}));
    EXPECT_FALSE(VLFindFonts({"Name"}, {}, {}, VLFontOperationMode::kFetch, VLTaskPriority::kLow));
    EXPECT_TRUE(VLGetExploreFonts().IsEmpty());
    EXPECT_EQ(GetVlStatus(), Uninitialized);
    EXPECT_EQ(Count(RequestKind::kCdnDetails), requests);
    Start();
    Terminate();
  }
}

TEST_F(VellocLifeCycle, ASecondClientCanJoinOneWithoutATrackingIdentifier) {
  params.trackingID.clear();
  StartAndSettle();
  const std::string secondId = VLInitialize(params);
  EXPECT_THAT(secondId, testing::AllOf(SizeIs(16), testing::Ne(clientId)));
  EXPECT_THAT(statuses.All(), ElementsAre(Done_Initialized, Done_Initialized));
  EXPECT_EQ(Count(RequestKind::kCdnDetails), 1);

  VLTerminate(secondId);
  EXPECT_EQ(statuses.All().back(), Uninitialized);
}

// The host may stop the client and start it again in one process. The second start learns the files on disk as the
// first did. A termination tears the library down for every client but forgets only the one that it names: another
// that stays hears the next life as the client who starts it does, and that one hears it once.
TEST_F(VellocLifeCycle, ASecondStartInOneProcessIsLikeTheFirstAndOnlyTheEndedClientIsForgotten) {
  params.trackingID.clear();
  StartAndSettle();
  const auto heardByOther = std::make_shared<Journal<VLStatusCode>>();
  InitParams other = params;
  other.statusCallback = [heardByOther](void*, VLStatusCode status, const VLError&) {
    heardByOther->Add(status);
    return true;
  };
  const std::string otherId = VLInitialize(other);
  ASSERT_FALSE(otherId.empty());
  Terminate();
  EXPECT_EQ(heardByOther->All().back(), Uninitialized);
  const std::size_t heardBefore = heardByOther->All().size();
  statuses.Clear();

  test::WriteFile(fontsFolder + ".dead.dtmp", "");
  Trace();
  Start();
  AwaitLog("InitialUpdateCacheUtil() ended");
  EXPECT_THAT(NamesIn(fontsFolder), Not(Contains(".dead.dtmp")));
  EXPECT_EQ(VLGetExploreFonts().GetNumFontFamilies(), 3);
  const auto heardAfter = [&] {
    const auto all = heardByOther->All();
    return std::vector(all.begin() + static_cast<std::ptrdiff_t>(heardBefore), all.end());
  };
  EXPECT_TRUE(Eventually([&] { return heardAfter() == statuses.All(); }));
  EXPECT_THAT(heardAfter(), Contains(Done_Initialized).Times(1));
  VLTerminate(otherId);
}

TEST_F(VellocLifeCycle, AUserWithoutTheFullEntitlementIsGrantedASubscriptionFirst) {
  params.cdnMode = 1;
  service->SetEntitlement("trial");
  service->FailNext(RequestKind::kSubscription, ErrorKind::kOffline, 5);
  Start();
  EXPECT_EQ(Count(RequestKind::kSubscription), 3);
  EXPECT_EQ(Count(RequestKind::kCdnDetails), 2);
}

TEST_F(VellocLifeCycle, TerminationDuringAParseEndsEverythingBeforeAnotherUserStarts) {
  service->SetFonts(Fonts(40));
  service->Hold(RequestKind::kFont);
  // Holds the parser where the first downloads are under way, until termination has begun; then it tries to refresh.
  InitParams first = params;
  first.statusCallback = [&](void*, VLStatusCode status, const VLError&) {
    if (status != Working_Initialized) return true;
    Signal("parsing");
    AwaitStatus(Uninitialized);
    VLRefresh("stale-token");
    return true;
  };
  clientId = VLInitialize(first);
  AwaitSignal("parsing");
  AwaitRequests(RequestKind::kFont, 3);
  Terminate();
  EXPECT_EQ(GetVlStatus(), Uninitialized);
  EXPECT_THAT(LockFiles(), IsEmpty());

  params.userID = "other@example.org";
  params.accessToken = "other-token";
  Start();
  EXPECT_FALSE(os::Exists(cacheFolder));
  const auto requests = service->Requests(RequestKind::kCdnDetails);
  ASSERT_THAT(requests, SizeIs(2));
  EXPECT_EQ(requests[1].userID + " " + requests[1].accessToken, "other@example.org other-token");
}

TEST_F(VellocLifeCycle, ACallbackMayTerminateTheLibraryFromItsOwnThread) {
  for (const VLStatusCode trigger : {Working_Initializing, Working_Initialized, Error_Encountered}) {
    if (trigger == Error_Encountered) service->FailNext(RequestKind::kCdnDetails, ErrorKind::kUnreachable);
    const auto ended = std::make_shared<std::atomic<bool>>(false);
    InitParams selfEnding = params;
    selfEnding.statusCallback = [ended, trigger](void*, VLStatusCode status, const VLError&) {
      if (status == trigger && !*ended) VLTerminate({}), *ended = true;
      return true;
    };
    const std::string selfEndingId = VLInitialize(selfEnding);
    EXPECT_TRUE(Eventually([&] { return ended->load(); }));
    EXPECT_EQ(GetVlStatus(), Uninitialized);
    // It ended the library without naming itself, and leaves as a client that ended the library does.
    VLTerminate(selfEndingId);
  }
  Start();
}

TEST_F(VellocLifeCycle, TheParserMayTerminateTheLibraryWhileAnotherCatalogueWaitsItsTurn) {
  Trace();
  const auto ended = std::make_shared<std::atomic<bool>>(false);
  params.statusCallback = [this, ended](void*, VLStatusCode status, const VLError&) {
    if (status != Working_Initialized) return true;
    VLRefresh("token");
    // The first answer is not stored yet, so the second is a whole catalogue too.
    const std::string arrival = "Received full families json list";
    EXPECT_TRUE(Eventually([&] {
      const std::string log = Log();
      return log.find(arrival) != log.rfind(arrival);
    }));
    VLTerminate({});
    *ended = true;
    return true;
  };
  Initialize();
  ASSERT_TRUE(Eventually([&] { return ended->load(); }));
  WaitForAsyncJobs();  // The parser still has fonts to give back to the engine.
  EXPECT_EQ(GetVlStatus(), Uninitialized);
}

TEST_F(VellocLifeCycle, ARefreshDoesNotUndoATerminationThatBeganOnTheLoop) {
  StartAndSettle();
  VLPurgeCacheTask(VLPurgeKind::kDisk, [this](void*, bool, const VLError&) {
    EXPECT_THROW(VLTerminate({}), std::system_error);
    Signal("refused");
    return true;
  });
  AwaitSignal("refused");
  VLRefresh("token");
  EXPECT_THAT(statuses.All(), ElementsAre(Uninitialized));
}

TEST_F(VellocLifeCycle, AProcessMayExitWhileTheLibraryRuns) {
  const ChildProcess child([&] {
    service->Hold(RequestKind::kFont);
    Start();
    AwaitRequests(RequestKind::kFont, 1);
    std::exit(HasFailure());
  });
}

TEST_F(VellocLifeCycle, SurvivesItsOperationsInAnyOrder) {
  const mirrant::SyncService sync(*service, params.userID);
  params.fontCallback = [](void*, int, const VLFont& font, const VLError& error, VLFontDictStatus) {
    if (error.code == Error_AuthTokenInvalid) VLRefresh("token");
    return static_cast<bool>(font.GetSharvelFontDict());
  };
  std::mt19937 random(GTEST_FLAG_GET(random_seed));
  VLFontFamily family;
  // The status reads as uninitialised for a moment during a refresh. A start then answers no identifier, and the client
  // keeps its own, as the host does, to end it by.
  const auto start = [&] {
    if (std::string id = VLInitialize(params); !id.empty()) clientId = std::move(id);
  };
  const std::function<void()> kSteps[] = {
      [&] {
        if (GetVlStatus() == Uninitialized) start();
      },
      [&] { random() % 3 == 0 ? Terminate() : VLRefresh("token"); },
      [&] { random() % 3 == 0 ? VLPause(random() % 2) : VLResume(random() % 2); },
      [&] { random() % 2 ? family.Sync(true) : family.GetNthFont(0).UnSync(true); },
      [&] { family.IsFavorite() ? family.RemoveFromFavorites(true) : family.AddToFavorites(true); },
      [&] { family.DownloadStyles(), family.GetNthFont(0).FreeMemDataStore(); },
      [&] {
        VLFindFonts(
            {"Family2-Bold"}, [](auto&&...) {}, {}, VLFontOperationMode::kDownload, VLTaskPriority::kHigh);
      },
      [&] { VLPurgeCacheTask(static_cast<VLPurgeKind>(random() % 4), {}); },
      [&] { service->FailNext(random() % 2 ? RequestKind::kFont : RequestKind::kSync, ErrorKind::kInvalidToken); },
      [&] { os::AdvanceClocks(1h); }};
  start();
  for (int step = 0; step < 300; ++step) {
    kSteps[random() % std::size(kSteps)]();
    std::this_thread::sleep_for(random() % 12 * 1ms);
    if (IsVlReady()) family = VLGetExploreFonts().GetNthFontFamily(random() % 3);
  }
  Terminate();
  EXPECT_EQ(GetVlStatus(), Uninitialized);
  EXPECT_THAT(LockFiles(), IsEmpty());
}

}  // namespace
}  // namespace vl
