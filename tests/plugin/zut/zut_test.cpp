/*
 * Drives the font engine through the client's wrappers, with data stores and streams implemented
 * here, and checks ownership, errors and the rebinding of tables. A test keeps a StoreState of its
 * own beside the Store made on it, so it can change the bytes or count destroyed stores while the
 * engine holds the container. The host's tables are shared by the whole process, so whatever a
 * test withdraws must be published again before the next one. The fixture does that and also binds
 * and terminates; the tests without it start unbound.
 */
#include <gmock/gmock.h>

#include <thread>

#include "folvane/zut/host.h"
#include "support/test_support.h"
#include "zut/client.h"
#include "zut/font_engine.h"

namespace {

using testing::Contains;
using testing::ElementsAre;

bool Bind() { return ZutInit(GRUser::Instance().GetProcFetcher()); }

struct StoreState {
  // Null stands for a store that has given up its bytes, which is different from an empty string.
  std::shared_ptr<const std::string> bytes;
  int destroyed = 0;
  bool failing = false;
};

class Store final : public ZUTDataStoreImpl {
 public:
  // Keeps a reference, so the state must outlive the store and every container or font that holds
  // it.
  explicit Store(StoreState& state) : state_(state) {}
  ~Store() override { ++state_.destroyed; }

  // A failure wins over any bytes. Without bytes the call succeeds and leaves the block as it was.
  // Otherwise the block gets the shared pointer along with the view, so resetting the state's
  // pointer does not free bytes in use. An offset equal to the size gives an empty view; a larger
  // one makes substr throw.
  CZUTError GetBlock(ZUTBlock& block, std::uint64_t offset) override {
    if (state_.failing) return {"the disk is gone", "test"};
    if (state_.bytes) block = ZUTBlock::Sharing(state_.bytes, std::string_view(*state_.bytes).substr(offset));
    return {};
  }

 private:
  StoreState& state_;
};

class Sink final : public ZUTClientSimpleStream {
 public:
  explicit Sink(std::string& bytes) : bytes_(bytes) {}
  // Succeeds without touching the count or the buffer; the tests here use a sink for writing only.
  CZUTError Read(std::size_t&, std::span<char>) override { return {}; }
  CZUTError Write(std::string_view bytes) override {
    bytes_ += bytes;
    return {};
  }

 private:
  std::string& bytes_;
};

StoreState StateOf(std::string bytes) { return {std::make_shared<const std::string>(std::move(bytes))}; }

// The store moves into a container that is a temporary here, so once this returns only the font
// can keep it alive. When the engine refuses the data, the store is already destroyed by then.
SVBaseRef NewFont(StoreState& state) {
  return SVFontDictNewFont(ZutNewDataStoreContainer(std::make_unique<Store>(state)), SVNewFontSet());
}

class Zut : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(Bind()); }
  // Publishing again matters even after a failed test: a table left withdrawn could make the
  // binding in the next SetUp fail.
  void TearDown() override {
    ZutTerminate();
    zut::PublishAll();
  }
};

TEST_F(Zut, AFontInADataStoreComesBackTheSameWithEitherTable) {
  // The order counts: the second pass withdraws the newer table and nothing in the loop publishes
  // it again, so the pass that needs it comes first.
  for (const bool hasSecondTable : {true, false}) {
    if (!hasSecondTable) zut::Withdraw(SVFontDictInterfaceV2());
    ASSERT_EQ(HasSVFontDictV2(), hasSecondTable);

    StoreState state = StateOf(test::Contents(test::kCffFontFile));
    SVBaseRef font = NewFont(state);
    EXPECT_TRUE(SVFontDictIsUsable(font));
    EXPECT_EQ(SVFontDictGetFontName(font), "EBGaramond12-Regular");
    EXPECT_FALSE(SVFontDictGetNimbraDesktopIdentifier(font));

    std::string streamed;
    ZutInterfaceRef stream = ZutNewClientSimpleStream(std::make_unique<Sink>(streamed));
    ZutBindSimpleStream(stream);
    EXPECT_TRUE(SVFontDictStreamFont(font, stream));
    EXPECT_TRUE(streamed == *state.bytes);

    // The copy shares the font, so the store must survive the release of the first reference and
    // go with the last one.
    SVBaseRef second = font;
    font = {};
    EXPECT_EQ(state.destroyed, 0);
    second = {};
    EXPECT_EQ(state.destroyed, 1);
  }
}

TEST_F(Zut, TheEngineRefusesGarbageAndTruncatedFonts) {
  const std::string font = test::Contents(test::kTrueTypeFontFile);
  // In turn: no data, 5000 bytes of filler, a bare four-byte tag, the first 40 bytes of a real
  // font, and that font without its last 100 bytes. The last one has an intact start, so looking
  // at the header alone would not catch it.
  for (const std::string& bytes : {std::string(), std::string(5000, 'x'), std::string("ttcf"), font.substr(0, 40),
                                   font.substr(0, font.size() - 100)}) {
    StoreState state = StateOf(bytes);
    EXPECT_FALSE(NewFont(state)) << bytes.size();
    EXPECT_EQ(state.destroyed, 1);
  }
  EXPECT_THAT(zut::ReportedErrors(), Contains("the data is not a complete font"));
}

TEST_F(Zut, ADictionaryTurnsUnusableWhenItsStoreGivesUpTheBytes) {
  StoreState state = StateOf(test::Contents(test::kTrueTypeFontFile));
  const SVBaseRef font = NewFont(state);
  // Taken before the reset, this keeps the bytes alive on its own. Afterwards the store answers
  // with an empty block, so the dictionary is unusable and nameless, yet the bytes already handed
  // out still match the file.
  const zut::SharedBytes inUse = zut::FontBytesOf(font.Get());
  state.bytes.reset();
  EXPECT_FALSE(SVFontDictIsUsable(font));
  EXPECT_EQ(SVFontDictGetFontName(font), "");
  EXPECT_TRUE(inUse.bytes == test::Contents(test::kTrueTypeFontFile));
}

TEST_F(Zut, GetBlockAnswersTheClientsErrorAndRefusesForeignContainers) {
  StoreState state{.failing = true};
  ZutInterfaceRef store = ZutNewDataStoreContainer(std::make_unique<Store>(state));
  ZutBindDataStore(store);
  ASSERT_TRUE(store);
  const auto errorOf = [&](ZUTContainer* container) {
    ZUTBlock block;
    // Calls the first entry of the bound method table directly, so that a container of the wrong
    // kind can be passed, which the wrappers would not allow for. The block's fields are filled
    // through pointers, and the returned error is adopted so that it is released after its text
    // has been copied.
    const auto getBlock = reinterpret_cast<ZUTDataStoreGetBlockProc>(store.methods[0]);
    ZUTError* error = getBlock(&block.owner, &block.release, &block.data, &block.length, container, 0);
    return std::string(CZUTError(ZutHolder<ZUTError>::Adopt(error)).what());
  };
  std::string unused;
  EXPECT_EQ(errorOf(store.container.Get()), "the disk is gone");
  EXPECT_EQ(errorOf(nullptr), "invalid container");
  // The temporary stream lives until the end of the full expression, so its container is still
  // valid during the call.
  EXPECT_EQ(errorOf(ZutNewClientSimpleStream(std::make_unique<Sink>(unused)).container.Get()), "invalid container");

  // Binding empties the interface it is given when the container is not a stream, hence the copy.
  ZutInterfaceRef notAStream = store;
  ZutBindSimpleStream(notAStream);
  EXPECT_FALSE(notAStream);
}

TEST_F(Zut, AContainerThatCannotBeMadeLeavesAnEmptyHolderAndNoStore) {
  // Undoes the binding from SetUp, so no container can be made. The store has been moved into the
  // call by then and must be destroyed there; TearDown then terminates a second time.
  ZutTerminate();
  StoreState state;
  EXPECT_FALSE(ZutNewDataStoreContainer(std::make_unique<Store>(state)));
  EXPECT_EQ(state.destroyed, 1);
}

TEST_F(Zut, ATableIsFetchedOncePerUnregisterCountAndAFailureKeepsTheOldOneUsable) {
  const SVFontSetProcs* first = GetSVFontSetProcs();
  const std::size_t fetches = zut::FetchCount();
  EXPECT_EQ(GetSVFontSetProcs(), first);
  EXPECT_EQ(zut::FetchCount(), fetches);

  zut::Withdraw(SVFontSetInterface());
  EXPECT_EQ(GetSVFontSetProcs(), nullptr);
  // A pointer handed out earlier stays readable after the withdrawal, although a new request gets
  // null.
  EXPECT_NE(first->NewProc, nullptr);
  zut::PublishAll();
  EXPECT_NE(GetSVFontSetProcs(), nullptr);
}

TEST_F(Zut, ThreadsShareTheEngineWhileTablesAreRebound) {
  const std::string bytes = test::Contents(test::kCffFontFile);
  // Declared after the bytes, so the threads are joined before the string they read is destroyed.
  std::vector<std::jthread> threads(4);
  for (auto& thread : threads) {
    thread = std::jthread([&] {
      for (int i = 0; i < 20; ++i) {
        StoreState state = StateOf(bytes);
        // The font is a temporary that ends with this statement, before the state its store refers
        // to.
        EXPECT_TRUE(SVFontDictIsUsable(NewFont(state)));
        zut::Withdraw(SVFamilyListInterface());
        zut::PublishAll();
      }
    });
  }
}

using ZutThreads = Zut;

// The engine's functions, the method tables of containers and the host's side say "Any thread" in their headers; here
// two threads make, read and stream fonts through bound containers at once, while the host's tables are withdrawn and
// published again and refused data is reported.
TEST_F(ZutThreads, TheEngineTheContainersAndTheHostTakeCallsFromTwoThreadsAtOnce) {
  const std::string bytes = test::Contents(test::kCffFontFile);
  const std::size_t fetchesBefore = zut::FetchCount();
  const struct {
    const char* what;
    std::function<void(int)> call;
  } cases[] = {
      {"the engine and the containers",
       [&](int) {
         StoreState state = StateOf(bytes);
         SVBaseRef font = NewFont(state);
         EXPECT_TRUE(SVFontDictIsUsable(font));
         EXPECT_EQ(SVFontDictGetFontName(font), "EBGaramond12-Regular");
         EXPECT_FALSE(SVFontDictGetNimbraDesktopIdentifier(font));
         EXPECT_TRUE(zut::FontBytesOf(font.Get()).bytes == bytes);
         // The extra reference is dropped at the end of the statement; a lasting one would keep
         // the store alive past the count below.
         EXPECT_TRUE(zut::Hold(font.Get()));
         std::string streamed;
         ZutInterfaceRef stream = ZutNewClientSimpleStream(std::make_unique<Sink>(streamed));
         ZutBindSimpleStream(stream);
         EXPECT_TRUE(SVFontDictStreamFont(font, stream));
         EXPECT_TRUE(streamed == bytes);
         EXPECT_TRUE(SVFamilyListSameBucket(0, 0));
         font = {};
         EXPECT_EQ(state.destroyed, 1);
       }},
      {"the host's tables",
       [&](int thread) {
         // Only thread 0 withdraws, so after its own publishing the table must be there for it.
         // Thread 1 may look while the table is withdrawn, so its result is not checked.
         if (thread == 0) zut::Withdraw(SVFamilyListInterface());
         GetSVFamilyListProcs();
         EXPECT_TRUE(GetSVFontDictProcs());
         EXPECT_TRUE(GetSVBaseProcs());
         zut::PublishAll();
         EXPECT_TRUE(GetSVFamilyListProcs() || thread == 1);
         StoreState garbage = StateOf(std::string(5000, 'x'));
         EXPECT_FALSE(NewFont(garbage));
         EXPECT_THAT(zut::ReportedErrors(), Contains("the data is not a complete font"));
       }},
  };
  for (const auto& [what, call] : cases) {
    SCOPED_TRACE(what);
    test::OnTwoThreadsAtOnce(call);
  }
  // Each withdrawal moved the counter, so the tables were fetched again.
  EXPECT_GT(zut::FetchCount(), fetchesBefore);
}

TEST(ZutInit, AFailureLeavesNothingBoundSoTheNextCallTriesAgain) {
  EXPECT_FALSE(ZutInit(nullptr));
  zut::Withdraw(ZUTStringInterface());
  EXPECT_FALSE(Bind());
  // The second failure shows that the first did not leave a half-made binding that passes for
  // success.
  EXPECT_FALSE(Bind());
  zut::PublishAll();
  EXPECT_TRUE(Bind());
  // The address is written in lower case and padded to 16 hexadecimal digits.
  EXPECT_STREQ(ZutAtomFromPointer(0xABC).CString(), "0x0000000000000abc");
  ZutTerminate();
}

TEST(ZutInit, AFailingNodeTerminatesOnlyThoseBeforeIt) {
  struct Node : LazyTerminate {
    Node(std::string name, bool succeeds, std::vector<std::string>& log)
        : name(std::move(name)), succeeds(succeeds), log(log) {}
    bool Init() override {
      log.push_back("init " + name);
      return succeeds;
    }
    void Terminate() override { log.push_back("terminate " + name); }
    std::string name;
    bool succeeds;
    std::vector<std::string>& log;
  };
  std::vector<std::string> log;
  // Nodes are initialised in the reverse order of construction, so "first" is declared last. The
  // failing node is not terminated itself, and "last" is never reached, so it has no entry in the
  // log.
  Node last("last", true, log), failing("failing", false, log), first("first", true, log);
  EXPECT_FALSE(Bind());
  EXPECT_THAT(log, ElementsAre("init first", "init failing", "terminate first"));
}

TEST(EngineTables, HaveTheirSizesPositionsAndIrregularNames) {
  const auto& first = SVFontDictInterface().procs;
  const auto& second = SVFontDictInterfaceV2().procs;
  // The sizes are asserted before indexing: entry 221 exists in the second table, with 224
  // entries, but not in the first, with 211.
  ASSERT_EQ(first.size(), 211U);
  ASSERT_EQ(second.size(), 224U);
  EXPECT_EQ(SVFontSetInterface().procs.size(), 29U);
  EXPECT_EQ(ZUTContainerInterface().procs.size(), 16U);
  EXPECT_EQ(first[0].procedure, "SVType3FontInfoNewBBoxMatrixProcV2");
  EXPECT_EQ(first[43].procedure, "CSSFontDescriptionsGetNthFontDescriptionProc");
  EXPECT_EQ(first[44].procedure, "SVFallbackFontSetNewCSS_Proc");
  // The same position can name different versions: entry 59 is V2 in the first table and V3 in the
  // second.
  EXPECT_EQ(first[59].procedure, "SVFontDictNewFontProcV2");
  EXPECT_EQ(first[99].procedure, "SVFontDictGetNimbraDesktopIdentifierStringProc");
  EXPECT_EQ(second[59].procedure, "SVFontDictNewFontProcV3");
  EXPECT_EQ(second[77].procedure, "SVFontDictGetFontNameProcV2");
  EXPECT_EQ(second[221].procedure, "SVFontDictIdentifyBYOF");
  EXPECT_EQ(SVFontSetInterface().procs[1].procedure, "SVFontSetNewProcLink");
}

}  // namespace
