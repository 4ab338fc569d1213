#include <unistd.h>

#include <atomic>
#include <fstream>
#include <set>

#include "catalogue/font_lookup.h"
#include "catalogue/font_manager.h"
#include "catalogue/font_repo.h"
#include "fixtures.h"
#include "nimbra/json.h"
#include "os/file_lock.h"
#include "os/process.h"
#include "zut/font_engine.h"

namespace vl {
namespace {

using enum VLErrorCode;
using plexar::serialize::JsonDecode;

class VellocFind : public LibraryTest {
 protected:
  VellocFind() {
    auto fonts = Fonts(3);
    fonts[4].variationPrefix = "Flex";
    // As the service's first edition, of which any stored copy is up to date.
    os::RemoveTree(folder / "Nimbra");
    service.emplace(fonts);
  }

  /// "name=id" for each.
  std::vector<std::string> Ids(const std::vector<std::string>& names) {
    const auto [results, error] = Find(names);
    EXPECT_EQ(error, VLError());
    std::vector<std::string> ids;
    for (const auto& [name, font] : results) ids.push_back(name + "=" + font.GetNbID());
    return ids;
  }

  void ExpectTheUsualAnswers() {
    EXPECT_THAT(Ids({"Nope", "Family1-Bold", "Flex-Wide", "Family1"}),
                ElementsAre("Nope=", "Family1-Bold=nb-a2-v1", "Flex-Wide=nb-a5-v1", "Family1="));
  }
};

TEST_F(VellocFind, AsksTheServiceOnlyUntilTheCatalogueIsLoaded) {
  service->Hold(RequestKind::kCatalog);
  service->Hold(RequestKind::kFont);
  Initialize();
  ExpectTheUsualAnswers();
  EXPECT_EQ(Find({"Family2-Bold"}).first.at(0).second.GetFontName(), "Family 2 Bold");
  EXPECT_EQ(Count(RequestKind::kBulkFind), 2);

  service->Release(RequestKind::kCatalog);
  AwaitStatus(VLStatusCode::Done_Initialized);
  ExpectTheUsualAnswers();
  AwaitLoop();
  EXPECT_EQ(Count(RequestKind::kBulkFind), 2);
  EXPECT_EQ(Downloads("nb-a2-v1"), 0);
}

TEST_F(VellocFind, ABulkFindIsSentFiveTimesBeforeItFails) {
  service->Hold(RequestKind::kCatalog);
  service->FailNext(RequestKind::kBulkFind, ErrorKind::kInvalidToken, 5);
  Initialize();
  AwaitRequests(RequestKind::kCatalog, 1);
  const VLError failure{Error_AuthTokenInvalid,
                        "Authentication token used is invalid: BulkFindFonts request received an error"};
  EXPECT_EQ(Find({"Family1-Bold"}).second, failure);
  EXPECT_EQ(Count(RequestKind::kBulkFind), 5);
  EXPECT_EQ(VLGetError(), failure);
  EXPECT_EQ(GetVlStatus(), VLStatusCode::Working_Initializing);
}

TEST_F(VellocFind, TheBrowsingModeHasOnlyAFolderAndAPurge) {
  params.cacheModeBits = cache_mode::kBrowsedFonts;
  Initialize();
  AwaitRequests(RequestKind::kCatalog, 1);
  const auto results = std::make_shared<Journal<bool>>();
  VLPurgeCacheTask(VLPurgeKind::kDisk,
                   [results](void*, bool success, const VLError&) { return results->Add(success), true; });
  EXPECT_THAT(results->Await(1), ElementsAre(true));
  EXPECT_THAT(NamesIn(cacheFolder), ElementsAre(".a", ".m"));
  EXPECT_TRUE(Eventually([&] { return !os::Exists(cacheFolder + ".m/.2.0.0/.en_US/.fi_catalog_tracking.dtmp"); }));
}

class VellocUsedFonts : public VellocFind {
 protected:
  VellocUsedFonts() {
    params.cacheModeBits = cache_mode::kUsedFonts;
    params.serviceString = "folvane";
    params.applicationVersion = "7";
  }

  bool IsMapped(const std::string& path) const {
    std::ifstream maps("/proc/self/maps");
    return std::string(std::istreambuf_iterator<char>(maps), {}).find(path) != std::string::npos;
  }

  std::vector<std::string> RecordFiles() const {
    auto names = NamesIn(metadata);
    std::erase_if(names, [](const std::string& name) { return !name.starts_with(".uf") || name.ends_with(".tmp"); });
    return names;
  }

  static void Pass(std::chrono::seconds time) {
    os::AdvanceClocks(time);
    AwaitLoop();
  }

  /// The documents of the records that a report sent, in order.
  static std::vector<std::string> Documents(const nimbra::Request& report) {
    std::vector<std::string> documents;
    for (const auto& record : JsonDecode(report.subjects.at(0))->GetList()) {
      documents.emplace_back(record["document_id"].GetString());
    }
    return documents;
  }

  const std::string metadata = cacheFolder + ".m/";
  const std::string psMap = metadata + "vlPsInfoMap_" + std::to_string(os::ProcessId());
  const std::string nbMap = metadata + "vlNbInfoMap_" + std::to_string(os::ProcessId());
};

TEST_F(VellocUsedFonts, FontsAreFoundInMappedTablesAndDownloadedOnRequest) {
  os::CreateDirectories(folder / "Orvik/Mirrant/plugins/wendle/r");
  Start();
  EXPECT_TRUE(IsMapped(psMap) && IsMapped(nbMap));
  ExpectTheUsualAnswers();
  EXPECT_TRUE(Find({"Flex-Wide"}).first.at(0).second.IsVariableFont());

  const VLFont font = Find({"Family2-Bold"}, VLFontOperationMode::kFetch).first.at(0).second;
  answers.Await(1);
  EXPECT_TRUE(SVFontDictIsUsable(font.GetSharvelFontDict()));
  EXPECT_EQ(font.GetFontFilePath(), cacheFolder + ".a/.a4");

  // Nobody has asked for this font, so only its key can find it.
  test::WriteFile(folder / "Orvik/Mirrant/plugins/wendle/r/a6", test::Contents(Fonts(1).front().file));
  EXPECT_THAT(fontEvents.Await(1).at(0), testing::FieldsAre("nb-a6-v1", VLFontDictStatus::kSynced, testing::_));

  VLRefresh("token");
  AwaitStatus(VLStatusCode::Done_Initialized);
  EXPECT_TRUE(os::Exists(psMap));
  EXPECT_THAT(Ids({"Family2-Regular"}), ElementsAre("Family2-Regular=nb-a3-v1"));
}

TEST_F(VellocUsedFonts, CallersWhoFirstAskForAFontAtOnceShareOneFont) {
  constexpr int kFamilies = 100;
  constexpr int kCallers = 8;
  service->SetFonts(Fonts(kFamilies));
  Start();
  std::vector<std::string> names;
  for (int family = 1; family <= kFamilies; ++family) {
    for (const char* style : {"Regular", "Bold"}) names.push_back("Family" + std::to_string(family) + "-" + style);
  }
  FontLookup& lookup = FontManager::GetInstance()->Lookup();
  std::vector<std::vector<FontPtr>> found(kCallers);
  std::atomic<int> ready = 0;
  std::vector<std::thread> callers;
  for (auto& fonts : found) {
    callers.emplace_back([&] {
      for (++ready; ready < kCallers;) std::this_thread::yield();
      for (const std::string& name : names) fonts.push_back(lookup.GetFontFromUseFontsRepo(name));
    });
  }
  for (std::thread& caller : callers) caller.join();

  // Else a notification that finds the font by its key would reach another object than the callers hold.
  for (std::size_t i = 0; i < names.size(); ++i) {
    const FontPtr registered = FontRepo::GetInstance()->FindFont(found[0][i]->GetKey());
    for (const auto& fonts : found) ASSERT_EQ(fonts[i].get(), registered.get()) << names[i];
  }
}

TEST_F(VellocUsedFonts, TheAnswersAreTheSameWhenTheTablesCannotBeWrittenOrAreDamaged) {
  const os::WriteFaults::Decide kTroubles[] = {[&](const std::string& path) {
                                                 return path == psMap ? std::make_error_code(std::errc::io_error)
                                                                      : std::error_code();
                                               },
                                               [&](const std::string& path) {
                                                 if (path == psMap) std::fstream(nbMap) << "\xff\xff\xff\x7f";
                                                 return std::error_code();
                                               }};
  for (const auto& trouble : kTroubles) {
    const os::WriteFaults faults(trouble);
    Start();
    EXPECT_FALSE(IsMapped(psMap) || IsMapped(nbMap));
    ExpectTheUsualAnswers();
    Terminate();
  }
}

TEST_F(VellocUsedFonts, OnlyTheTablesOfEndedProcessesAreStale) {
  const std::string living = "vlPsInfoMap_" + std::to_string(getppid());
  for (const std::string& name :
       {living, std::string("vlPsInfoMap_2000000000"), std::string("vlNbInfoMap_2000000000")}) {
    test::WriteFile(metadata + name, "");
  }
  Start();
  Terminate();
  EXPECT_THAT(NamesIn(metadata), ElementsAre(".2.0.0", ".md", living));
}

TEST_F(VellocUsedFonts, ABadCatalogueIsFatal) {
  service->AnswerNextWith(RequestKind::kCatalog, "not json", 4);
  service->AnswerNextWith(RequestKind::kCatalog, R"([null,{"postscript_name":7}])");
  Initialize();
  errors.Await(1);
  VLRefresh("token");
  EXPECT_THAT(errors.Await(2),
              ElementsAre(VLError{Error_JsonParseError, "Exception occurred while parsing the fonts info json.", true},
                          VLError{Error_JsonParseError, "Exception in parsing the fonts info JSON!", true}));
  EXPECT_THAT(LockFiles(), IsEmpty());
}

TEST_F(VellocUsedFonts, UsesAreReportedAMinuteLaterAndKeptUntilAccepted) {
  Start();
  Pass(1s);
  VLFont font = Find({"Family1-Bold"}).first.at(0).second;
  const auto usedAt = floor<std::chrono::seconds>(os::WallTime()).time_since_epoch().count();
  service->FailNext(RequestKind::kFontUse, ErrorKind::kUnreachable);
  font.MarkFontUsed("Room \"406\"", VLFontUseOperation::kApply);
  Pass(59s);
  EXPECT_EQ(Count(RequestKind::kFontUse), 0);
  Pass(1s);
  const std::string report =
      R"([{"app_id":"folvane","app_version":"7","document_id":"Room \"406\"","operation":"apply",)"
      R"("sync_font_id":"nb-a2-v1","used_at":)" +
      std::to_string(usedAt) + "}]";
  EXPECT_THAT(service->Requests(RequestKind::kFontUse).at(0).subjects, ElementsAre(report));
  EXPECT_THAT(RecordFiles(), ElementsAre(testing::MatchesRegex(R"(\.uf_[0-9]+_[0-9a-f]{16})")));

  font.MarkFontUsed("Room", VLFontUseOperation::kClose);
  Pass(60s);
  EXPECT_THAT(service->Requests(RequestKind::kFontUse).at(1).subjects, ElementsAre(report));
  EXPECT_TRUE(Eventually([&] { return RecordFiles().empty(); }));
}

TEST_F(VellocUsedFonts, AReportThatWaitsForItsAnswerIsNotSentAgain) {
  test::WriteFile(metadata + ".uf", R"({"left":"by an earlier run"})");
  service->Hold(RequestKind::kFontUse);
  Start();
  Pass(1s);
  AwaitRequests(RequestKind::kFontUse, 1);

  // A use asks for another report, which finds the file still on disk.
  Find({"Family1-Bold"}).first.at(0).second.MarkFontUsed("Room 406", VLFontUseOperation::kClose);
  Pass(60s);
  EXPECT_EQ(Count(RequestKind::kFontUse), 1);

  service->Release(RequestKind::kFontUse);
  EXPECT_TRUE(Eventually([&] { return RecordFiles().empty(); }));
  // The claim on the report goes with the handler of its answer, which the connection lets go of only after the
  // handler has removed the file.
  EXPECT_TRUE(Eventually([&] { return LockFiles().empty(); })) << testing::PrintToString(LockFiles());
}

TEST_F(VellocUsedFonts, TheLockOfAReportWhoseFileIsGoneIsRemovedUnlessHeld) {
  // Left by a process that ended between removing a reported file and its lock.
  test::WriteFile(metadata + ".uf_1_0000000000000000.sent.tmp", "");
  // Another process still waits for the answer to a later part of its report.
  os::FileLock otherProcess(metadata + ".uf_2_0000000000000000.sent.tmp");
  ASSERT_TRUE(otherProcess.TryLock());
  Start();
  Pass(1s);
  EXPECT_TRUE(Eventually([&] { return !os::Exists(metadata + ".uf_1_0000000000000000.sent.tmp"); }));
  EXPECT_TRUE(os::Exists(metadata + ".uf_2_0000000000000000.sent.tmp"));
  EXPECT_EQ(Count(RequestKind::kFontUse), 0);
}

TEST_F(VellocUsedFonts, AnotherProcessDoesNotSendWhatOneProcessHasSentAlready) {
  test::WriteFile(metadata + ".uf_1_0000000000000000", R"({"left":"by an earlier run"})");
  {
    const ChildProcess sender([&] {
      service->Hold(RequestKind::kFontUse);
      Start();
      Pass(1s);
      AwaitRequests(RequestKind::kFontUse, 1);
      Signal("sent");
      AwaitSignal("looked");
      Terminate();
    });
    AwaitSignal("sent");
    Start();
    Pass(1s);
    EXPECT_EQ(Count(RequestKind::kFontUse), 0);
    Signal("looked");
  }
  // The other process ended without an answer, so the records are still to be reported.
  Find({"Family1-Bold"}).first.at(0).second.MarkFontUsed("Room 406", VLFontUseOperation::kClose);
  Pass(60s);
  EXPECT_EQ(Count(RequestKind::kFontUse), 1);
  EXPECT_TRUE(Eventually([&] { return RecordFiles().empty(); }));
}

TEST_F(VellocUsedFonts, RecordsOfAnEarlierRunGoOutInChunksAndALockedFileIsKept) {
  std::string records = "broken";
  for (int i = 1; i < 450; ++i) records += "\r\n{}";
  test::WriteFile(metadata + ".uf", records);
  test::WriteFile(metadata + ".uf_junk", "junk");
  test::WriteFile(metadata + ".uf_locked", "{}");
  os::FileLock otherProcess(metadata + ".uf_locked.tmp");
  ASSERT_TRUE(otherProcess.TryLock());
  Start();

  EXPECT_TRUE(Eventually([&] {
    os::AdvanceClocks(1s);
    return Count(RequestKind::kFontUse) == 3 && RecordFiles() == std::vector<std::string>{".uf_locked"};
  }));
  std::vector<std::size_t> sizes;
  for (const auto& request : service->Requests(RequestKind::kFontUse)) {
    sizes.push_back(JsonDecode(request.subjects.at(0))->GetList().size());
  }
  EXPECT_THAT(sizes, ElementsAre(199, 200, 50));
  EXPECT_TRUE(os::Exists(metadata + ".uf_locked.tmp"));
}

TEST_F(VellocUsedFonts, APartOfAReportThatIsRefusedStaysOnDiskAndTheAcceptedPartsDoNot) {
  const std::string rolledOver = metadata + ".uf_1_0000000000000000";
  test::WriteFile(rolledOver, UsedFontRecordLines(0, 449));
  service->FailNextAbout(RequestKind::kFontUse, R"("document_id":"200")", ErrorKind::kUnreachable);
  Start();
  Pass(1s);
  AwaitRequests(RequestKind::kFontUse, 3);
  // Whatever the order of the answers, only the refused part is left once the last has come, and the claim goes.
  EXPECT_TRUE(Eventually([&] {
    return os::Exists(rolledOver) && test::Contents(rolledOver) == UsedFontRecordLines(200, 399) && LockFiles().empty();
  })) << testing::PrintToString(RecordFiles())
      << testing::PrintToString(LockFiles());

  Find({"Family1-Bold"}).first.at(0).second.MarkFontUsed("Room 406", VLFontUseOperation::kClose);
  Pass(60s);
  EXPECT_TRUE(Eventually([&] { return RecordFiles().empty(); }));
  const auto reports = service->Requests(RequestKind::kFontUse);
  ASSERT_THAT(reports, SizeIs(4));
  std::vector<std::string> expected;
  for (int document = 200; document <= 399; ++document) expected.push_back(std::to_string(document));
  EXPECT_THAT(Documents(reports[3]), ElementsAreArray(expected));
  // Each record was accepted once: the first three reports sent every record once, the last the refused part again.
  std::multiset<std::string> sent;
  for (std::size_t report = 0; report < 3; ++report) {
    for (std::string& document : Documents(reports[report])) sent.insert(std::move(document));
  }
  EXPECT_EQ(sent.size(), 450U);
  for (int document = 0; document < 450; ++document) EXPECT_EQ(sent.count(std::to_string(document)), 1U) << document;
}

TEST_F(VellocUsedFonts, ARecordThatAnotherProcessIsWritingIsNotSetAsideBeneathIt) {
  test::WriteFile(metadata + ".uf", R"({"document_id":"earlier"})");
  {
    const ChildProcess writer([&] {
      // The steps of an append in another process: the lock of the record file, then the file, then the line.
      os::FileLock lock(metadata + ".uf.tmp");
      ASSERT_TRUE(lock.TryLock());
      os::File file(metadata + ".uf", os::File::Mode::kAppend);
      ASSERT_TRUE(file.IsOpen());
      Signal("opened");
      AwaitSignal("reported");
      EXPECT_FALSE(
          file.Write("\r\n"
                     R"({"document_id":"later"})"));
    });
    AwaitSignal("opened");
    // A report, and the start's setting aside of an earlier run's records, while the other process is midway.
    service->Hold(RequestKind::kFontUse);
    Start();
    Pass(1s);
    Signal("reported");
  }
  service->Release(RequestKind::kFontUse);
  Find({"Family1-Bold"}).first.at(0).second.MarkFontUsed("Room 406", VLFontUseOperation::kClose);
  Pass(60s);
  EXPECT_TRUE(Eventually([&] { return RecordFiles().empty(); }));
  std::vector<std::string> sent;
  for (const auto& report : service->Requests(RequestKind::kFontUse)) {
    for (std::string& document : Documents(report)) sent.push_back(std::move(document));
  }
  EXPECT_THAT(sent, UnorderedElementsAre("earlier", "later"));
}

TEST_F(VellocUsedFonts, ASecondUserWhoRestartsTheLibraryHasUsesOfTheirOwn) {
  // A first client without a tracking identifier lets another join; a fatal error makes that join start again.
  params.trackingID.clear();
  service->AnswerNextWith(RequestKind::kCatalog, "not json", 4);
  Initialize();
  errors.Await(1);
  test::WriteFile(metadata + ".uf", R"({"left":"by the first user"})");

  // A user without a domain works in the common folder, which leaves the first user's folder in place.
  InitParams second = params;
  second.userID = "guest";
  const std::string secondId = VLInitialize(second);
  ASSERT_FALSE(secondId.empty());
  AwaitStatus(VLStatusCode::Done_Initialized);
  const std::string secondMetadata = folder / "Orvik/velloc/common/.1/.m/";

  Pass(1s);
  VLFont font = Find({"Family1-Bold"}).first.at(0).second;
  font.MarkFontUsed("Room 406", VLFontUseOperation::kOpen);
  EXPECT_TRUE(os::Exists(secondMetadata + ".uf"));
  Pass(60s);
  const auto reports = service->Requests(RequestKind::kFontUse);
  ASSERT_THAT(reports, SizeIs(1));
  EXPECT_EQ(reports[0].userID, second.userID);
  EXPECT_THAT(reports[0].subjects,
              ElementsAre(AllOf(HasSubstr(R"("document_id":"Room 406")"), Not(HasSubstr("first user")))));
  EXPECT_THAT(RecordFiles(), ElementsAre(".uf"));
  VLTerminate(secondId);
}

TEST_F(VellocUsedFonts, ASecondUserWhoRestartsTheLibraryHasFontsOfTheirOwn) {
  // The first user has a font when a fatal error makes another's join start again, in the common folder, which
  // leaves the first user's folder in place.
  params.trackingID.clear();
  Start();
  Find({"Family2-Bold"}, VLFontOperationMode::kFetch);
  answers.Await(1);
  service->AnswerNextWith(RequestKind::kCatalog, "not json", 4);
  VLRefresh("token");
  errors.Await(1);

  InitParams second = params;
  second.userID = "guest";
  const std::string secondId = VLInitialize(second);
  ASSERT_FALSE(secondId.empty());
  AwaitStatus(VLStatusCode::Done_Initialized);
  answers.Clear();
  const VLFont font = Find({"Family2-Bold"}, VLFontOperationMode::kFetch).first.at(0).second;
  EXPECT_EQ(answers.Await(1).at(0).status, VLFontDictStatus::kAdded);
  EXPECT_TRUE(SVFontDictIsUsable(font.GetSharvelFontDict()));
  // Not the first user's file, which stays theirs.
  EXPECT_EQ(font.GetFontFilePath(), folder / "Orvik/velloc/common/.1/.a/.a4");
  EXPECT_EQ(Downloads("nb-a4-v1"), 2);
  EXPECT_THAT(NamesIn(cacheFolder + ".a"), ElementsAre(".a4"));
  EXPECT_EQ(VLGetError(), VLError());
  VLTerminate(secondId);
}

TEST_F(VellocUsedFonts, ALargeRecordFileRollsOver) {
  Start();
  VLFont font = Find({"Family1-Bold"}).first.at(0).second;
  for (int i = 0; i < 3; ++i) font.MarkFontUsed(std::string(10000, 'd'), VLFontUseOperation::kOpen);
  ASSERT_THAT(RecordFiles(), SizeIs(2));
  EXPECT_TRUE(JsonDecode(test::Contents(metadata + ".uf")));
}

}  // namespace
}  // namespace vl
