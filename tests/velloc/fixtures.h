#pragma once

#include <gmock/gmock.h>

#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "nimbra/service.h"
#include "os/controls.h"
#include "os/file_system.h"
#include "support/test_support.h"
#include "velloc/velloc.h"

namespace vl {

using namespace std::chrono_literals;
using nimbra::ErrorKind;
using nimbra::RequestKind;
using test::Eventually;
using testing::Contains;
using testing::Each;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using testing::SizeIs;
using testing::UnorderedElementsAre;

/// Collects values from any thread.
template <class Value>
class Journal {
 public:
  void Add(Value value) {
    const std::scoped_lock lock(mMutex);
    mValues.push_back(std::move(value));
  }

  std::vector<Value> All() const {
    const std::scoped_lock lock(mMutex);
    return mValues;
  }

  /// All of them, once there are at least `count`.
  std::vector<Value> Await(std::size_t count) const {
    EXPECT_TRUE(Eventually([&] { return All().size() >= count; })) << "fewer than " << count;
    return All();
  }

  void Clear() {
    const std::scoped_lock lock(mMutex);
    mValues.clear();
  }

 private:
  mutable std::mutex mMutex;
  std::vector<Value> mValues;
};

/// Runs `body` in a copy of this process, which must have no other thread yet. Its failures fail the test.
class ChildProcess {
 public:
  explicit ChildProcess(const std::function<void()>& body);
  ~ChildProcess();

 private:
  int mId;
};

/// The sorted names in a folder.
std::vector<std::string> NamesIn(const std::string& folder);

/// How many lines `text` holds. Each must match `pattern` whole, or the test fails: a line cut into by another
/// thread's, or one that lost its end, matches no pattern of a whole line.
std::size_t CountWholeLines(const std::string& text, const std::string& pattern);

/// An empty data folder, stopped clocks and a bound font engine.
class VellocTest : public testing::Test {
 protected:
  VellocTest();
  ~VellocTest() override;

  /// Tells another process, or waits for it.
  void Signal(const char* name) const { test::WriteFile(folder / name, ""); }
  void AwaitSignal(const char* name) const {
    EXPECT_TRUE(Eventually([&] { return os::Exists(folder / name); })) << name;
  }

  test::TempFolder folder;
  os::StoppedClocks clocks{1s};
};

struct FontEvent {
  std::string id;
  VLFontDictStatus status;
  VLError error;
};

/// A client of the whole library, and the service. By default that offers "Family 1" to "Family 3" with two fonts
/// each: "nb-a1-v1" to "nb-a6-v1", of which the odd ones are display fonts.
class LibraryTest : public VellocTest {
 protected:
  LibraryTest();
  ~LibraryTest() override;

  static std::vector<nimbra::OfferedFont> Fonts(int families, int styles = 2);
  static void AwaitStatus(VLStatusCode status);
  /// Returns once the event loop has run what was posted before, and made a whole pass.
  static void AwaitLoop();
  static VLFontFamily Family(const std::string& name);
  static std::vector<std::string> Names(const VLFontSet& set);

  void Initialize() { clientId = VLInitialize(params); }
  /// Initialises, and waits until the clients have heard that the catalogue is loaded.
  void Start();
  /// Also waits for the display fonts, and forgets what the callbacks have heard.
  void StartAndSettle();
  void Refresh(const std::string& accessToken = "fresh-token");
  /// Waits until the load that began after `heardBefore` statuses has ended, past any early announcement of a refresh.
  void AwaitDone(std::size_t heardBefore) const;
  void Terminate() { VLTerminate(clientId); }

  VLFontCallback RecordInto(Journal<FontEvent>& journal) const;
  void Request(VLFont font, VLFontOperationMode mode = VLFontOperationMode::kFetch) {
    font.ScheduleFontDownload(RecordInto(answers), mode, VLTaskPriority::kNormal);
  }
  std::pair<VLFindFontsResults, VLError> Find(const std::vector<std::string>& names,
                                              VLFontOperationMode mode = VLFontOperationMode::kFindOnly);

  std::size_t Count(RequestKind kind) const { return service->Requests(kind).size(); }
  void AwaitRequests(RequestKind kind, std::size_t count) const;
  std::size_t Downloads(const std::string& fontId) const;

  /// Turns the library's log on, and reads it.
  void Trace() const { test::WriteFile(cacheFolder + "vl.trace", ""); }
  std::string Log() const;
  void AwaitLog(const std::string& text) const;
  std::vector<std::string> LockFiles() const;

  const std::string cacheFolder = folder / "Orvik/velloc/common/.1/.16654208175385433931/";
  const std::string fontsFolder = cacheFolder + ".f/";
  const std::string catalogFile = cacheFolder + ".m/.1.1.0/.en_US/.nb_tracking";

  std::optional<nimbra::Service> service;
  InitParams params{.trackingID = "tracking", .userID = "abc@example.org", .accessToken = "first-token"};
  std::string clientId;

  Journal<VLStatusCode> statuses;
  Journal<VLError> errors;
  Journal<std::uint64_t> setSizes;
  Journal<std::pair<std::string, VLError>> familyEvents;
  Journal<FontEvent> fontEvents;
  Journal<FontEvent> answers;  ///< To `Request` and `Find`.
};

/// One used-fonts record a line, as the tracker writes them, for the documents `first` to `last`.
inline std::string UsedFontRecordLines(int first, int last) {
  std::string lines;
  for (int document = first; document <= last; ++document) {
    if (document > first) lines += "\r\n";
    lines += R"({"document_id":")" + std::to_string(document) + R"("})";
  }
  return lines;
}

}  // namespace vl
