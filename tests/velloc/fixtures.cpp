/*
 * Sets up the surroundings of a test and turns what the library does on other threads into
 * something a test can wait for. The base fixture prepares the data folder and the font engine;
 * the derived one adds a service and client callbacks that write what they hear into journals. The
 * waiting helpers poll those journals, the service's requests or the files, and a wait that runs
 * out records a failure but lets the test go on. Teardown runs in reverse: the client is ended
 * first, then the background thread, then the engine.
 */
#include "fixtures.h"

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <future>
#include <sstream>

#include "runtime/async_jobs.h"
#include "runtime/library_status.h"
#include "runtime/task_execution.h"
#include "zut/client.h"

namespace vl {

// Both processes return from `fork` here. The parent gets a non-zero id and leaves at once, to
// wait in the destructor; the child runs `body` and never returns to the test.
ChildProcess::ChildProcess(const std::function<void()>& body) {
  // Text still buffered at the fork would be copied into the child and printed twice.
  std::fflush(nullptr);
  mId = fork();
  if (mId != 0) return;
  EXPECT_NO_THROW(body());
  std::fflush(nullptr);
  // `_exit` skips the exit handlers and destructors copied from the parent, and does not flush
  // stdio, hence the flush just before. The exit code is 1 if an expectation failed in the child,
  // otherwise 0.
  _exit(testing::Test::HasFailure());
}

ChildProcess::~ChildProcess() {
  // If `waitpid` fails, the -1 stays and is reported as a failure. A child killed by a signal also
  // gives a non-zero status.
  int status = -1;
  waitpid(mId, &status, 0);
  EXPECT_EQ(status, 0) << "the other process failed";
}

std::vector<std::string> NamesIn(const std::string& folder) {
  auto names = os::ListDirectory(folder).value_or(std::vector<std::string>());
  std::ranges::sort(names);
  return names;
}

std::size_t CountWholeLines(const std::string& text, const std::string& pattern) {
  std::istringstream lines(text);
  std::size_t count = 0;
  for (std::string line; std::getline(lines, line); ++count) EXPECT_THAT(line, testing::MatchesRegex(pattern));
  return count;
}

VellocTest::VellocTest() {
  os::SetDataFolder(folder.Path());
  EXPECT_TRUE(ZutInit(GRUser::Instance().GetProcFetcher()));
  // A runner without a service, as the load of the library leaves it, whatever the test before has ended.
  AttachLoopService(nullptr);
}

VellocTest::~VellocTest() {
  // A test may have ended the background thread itself, so it is stopped only if it still runs.
  if (!IsVLBackgroundTerminated()) SafeTerminateVLBackgroundThread();
  WaitForAsyncJobs();
  ZutTerminate();
}

LibraryTest::LibraryTest() {
  service.emplace(Fonts(3));
  params.statusCallback = [this](void*, VLStatusCode status, const VLError& error) {
    // The error is stored before its status, so a test that has seen the status finds the error
    // too.
    if (status == VLStatusCode::Error_Encountered) errors.Add(error);
    statuses.Add(status);
    return true;
  };
  params.fontSetCallback = [this](void*, const VLFontSet& set) {
    setSizes.Add(set.GetNumFontFamilies());
    return true;
  };
  params.familyCallback = [this](void*, int, const VLFontFamily& family, const VLError& error) {
    familyEvents.Add({family.GetFamilyName(), error});
    return true;
  };
  params.fontCallback = RecordInto(fontEvents);
}

LibraryTest::~LibraryTest() {
  Terminate();
  // A termination forgets only the client that it names, so a client that a test starts must be ended by its own
  // identifier, as the host ends its own. One that is left would hear the next test's library with what it captured
  // gone; it is cleared after the failure, so that it fails this test alone.
  EXPECT_TRUE(StatusCallbacks().IsEmpty()) << "a client's status callback outlives the test that started it";
  StatusCallbacks().Clear();
}

std::vector<nimbra::OfferedFont> LibraryTest::Fonts(int families, int styles) {
  static const std::string kSmallFont = nimbra::PackagedFontFolders()[1] + "/ComicNeue-Regular.otf";
  return nimbra::GenerateFonts(families, styles, kSmallFont);
}

VLFontCallback LibraryTest::RecordInto(Journal<FontEvent>& journal) const {
  // The journal is captured by reference and must outlive every request that was given this
  // callback.
  return [&journal](void*, int, const VLFont& font, const VLError& error, VLFontDictStatus status) {
    journal.Add({font.GetNbID(), status, error});
    return true;
  };
}

void LibraryTest::AwaitStatus(VLStatusCode status) {
  EXPECT_TRUE(Eventually([&] { return GetVlStatus() == status; }))
      << VLStatusCodeToString(GetVlStatus()) << ": " << VLGetError().text;
}

void LibraryTest::AwaitLoop() {
  // Shared with the tasks, because one may still run after the wait below has given up.
  const auto passes = std::make_shared<std::atomic<int>>(0);
  for (int i = 0; i < 2; ++i) TaskExecution({[passes] { ++*passes; }, VLTaskPriority::kLow});
  EXPECT_TRUE(Eventually([&] { return *passes == 2; }));
}

void LibraryTest::AwaitDone(std::size_t heardBefore) const {
  // A refresh may announce the old model first; the load has ended with the announcement after the last `Working`.
  const bool hasFamilies = params.cacheModeBits & cache_mode::kCloudFonts;
  const auto before = hasFamilies ? VLStatusCode::Working_Initialized : VLStatusCode::Done_Initialized;
  EXPECT_TRUE(Eventually([&] {
    const auto heard = statuses.All();
    // With `heardBefore` 0, a lone Done is not enough, but Done, Working, Done passes at the
    // third. The size check also keeps `end()[-2]` within what was heard since.
    return heard.size() >= heardBefore + 2 && heard.back() == VLStatusCode::Done_Initialized &&
           heard.end()[-2] == before;
  })) << VLGetError().text;
}

void LibraryTest::Start() {
  // Counted before the call, since statuses may arrive while it still runs.
  const std::size_t heard = statuses.All().size();
  Initialize();
  AwaitDone(heard);
}

void LibraryTest::StartAndSettle() {
  Start();
  // One display font is expected for each family, so three families mean three events. Clearing
  // earlier would let a late one slip into the test's own records.
  fontEvents.Await(VLGetExploreFonts().GetNumFontFamilies());
  statuses.Clear();
  setSizes.Clear();
  familyEvents.Clear();
  fontEvents.Clear();
}

void LibraryTest::Refresh(const std::string& accessToken) {
  const std::size_t heard = statuses.All().size();
  VLRefresh(accessToken);
  AwaitDone(heard);
}

VLFontFamily LibraryTest::Family(const std::string& name) {
  const VLFontSet set = VLGetExploreFonts();
  for (std::uint64_t i = 0; i < set.GetNumFontFamilies(); ++i) {
    if (set.GetNthFontFamily(i).GetFamilyName() == name) return set.GetNthFontFamily(i);
  }
  ADD_FAILURE() << "no family " << name;
  return {};
}

std::vector<std::string> LibraryTest::Names(const VLFontSet& set) {
  std::vector<std::string> names;
  for (std::uint64_t i = 0; i < set.GetNumFontFamilies(); ++i) names.push_back(set.GetNthFontFamily(i).GetFamilyName());
  return names;
}

std::pair<VLFindFontsResults, VLError> LibraryTest::Find(const std::vector<std::string>& names,
                                                         VLFontOperationMode mode) {
  const auto answer = std::make_shared<Journal<std::pair<VLFindFontsResults, VLError>>>();
  const auto onFound = [answer, caller = std::this_thread::get_id()](VLFindFontsResults&& results, VLError&& error) {
    EXPECT_NE(std::this_thread::get_id(), caller);
    answer->Add({results, error});
  };
  EXPECT_TRUE(VLFindFonts(names, onFound, RecordInto(answers), mode, VLTaskPriority::kHigh));
  // If no answer came in time, `at` throws and so ends the test.
  return answer->Await(1).at(0);
}

void LibraryTest::AwaitRequests(RequestKind kind, std::size_t count) const {
  // More requests than `count` pass as well; a test that needs the exact number compares `Count`
  // afterwards.
  EXPECT_TRUE(Eventually([&] { return Count(kind) >= count; })) << Count(kind) << " of " << count;
}

std::size_t LibraryTest::Downloads(const std::string& fontId) const {
  // Counts only requests whose sole subject is this font.
  return std::ranges::count(service->Requests(RequestKind::kFont), std::vector{fontId}, &nimbra::Request::subjects);
}

std::string LibraryTest::Log() const {
  std::string text;
  for (const std::string& name : NamesIn(cacheFolder)) {
    if (name.starts_with("vllog_")) text += test::Contents(cacheFolder + name);
  }
  return text;
}

void LibraryTest::AwaitLog(const std::string& text) const {
  EXPECT_TRUE(Eventually([&] { return Log().find(text) != std::string::npos; })) << text;
}

std::vector<std::string> LibraryTest::LockFiles() const {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.Path())) {
    if (entry.path().string().ends_with("tmp")) found.push_back(entry.path());
  }
  return found;
}

}  // namespace vl
