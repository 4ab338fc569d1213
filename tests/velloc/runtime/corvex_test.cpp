#include <boost/property_tree/ptree.hpp>

#include <atomic>

#include "corvex/memory_dispatcher.h"
#include "fixtures.h"
#include "runtime/corvex/corvex_handler.h"

namespace vl {
namespace {

using corvexhandler::VLCorvexHandler;
using CX::CorvexInterface;

struct VellocCorvex : testing::Test, CX::ILogger {
  int GetLevel() const override { return 2; }
  void Log(int, const char*, int, const std::string& text) override { lines.push_back(text); }

  VLCorvexHandler::StatusCallback Note(const char* name) {
    return [this, name](bool value, bool) { heard.push_back(name + std::string(value ? " on" : " off")); };
  }

  std::vector<std::string> lines, heard;
};

TEST_F(VellocCorvex, WithoutTheLibraryNothingIsSent) {
  CorvexInterface link(this);
  VLCorvexHandler handler(Note("started"), Note("sync"), link);
  handler.SetEnabled(true);
  EXPECT_THAT(heard, ElementsAre("started off", "sync off"));
  EXPECT_EQ(handler.CountOpenQueries(), 0);
  EXPECT_THAT(lines, Contains("[corvex] HasRecipient: Corvex not ready"));
}

TEST_F(VellocCorvex, EnablingAsksTheSyncServiceTwoQuestions) {
  corvex::MemoryDispatcher dispatcher;
  {
    CorvexInterface link(this);
    dispatcher.AddEndPoint({"other", "ELSE"});
    dispatcher.AddEndPoint({"sync", VLCorvexHandler::kSyncServiceCode});
    VLCorvexHandler handler(Note("started"), Note("sync"), link);
    handler.SetEnabled(true);
    handler.SetEnabled(true);

    ASSERT_THAT(dispatcher.Sent(), SizeIs(2));
    EXPECT_THAT(dispatcher.Sent()[0].destinations, ElementsAre(testing::Field(&corvex::EndPoint::id, "sync")));
    EXPECT_THAT(dispatcher.Sent()[0].payload,
                testing::MatchesRegex(R"(<\?xml version="1.0" encoding="utf-8"\?> {32}<request> {32})"
                                      "<type>wendle.HasStartedUpRequest</type> {38}"
                                      "<requestId>[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}</requestId></request>"));
    EXPECT_EQ(dispatcher.Sent()[1].type, "corvex.SuiteMessage.wendle.PreferencesRequest");
    EXPECT_EQ(handler.CountOpenQueries(), 2);

    heard.clear();
    handler.UpdateFontSyncStatus(true, false);
    handler.UpdateHasStartedUpStatus(true, false);
    dispatcher.SetResult(corvex::Result::kBrokerNotRunning);
    EXPECT_EQ(handler.SendFontSyncStatusQuery(5s), "");
    EXPECT_THAT(heard, ElementsAre("started on", "sync on", "sync off"));
    EXPECT_EQ(lines.back(), "[corvex] Message error: OrvikIPCBroker process does not exist");

    handler.SetEnabled(false);
    EXPECT_EQ(handler.CountOpenQueries(), 0);
  }
  EXPECT_FALSE(dispatcher.IsInUse());
}

TEST_F(VellocCorvex, MessagesGoToTheHandlersOfTheirType) {
  corvex::MemoryDispatcher dispatcher;
  CorvexInterface link(this);
  const auto note = [this](const char* name) {
    return
        [this, name](const CorvexInterface::Payload& payload) { heard.push_back(name + payload.get("message.n", "")); };
  };
  link.AddMessageHandler({"wendle.", true, note("prefix")});
  link.AddMessageHandler({"wendle.A", false, note("exact")});

  dispatcher.Deliver("<message><type>wendle.A</type><n>1</n></message>");
  dispatcher.Deliver("<message><type>wendle.AB</type><n>2</n></message>");
  dispatcher.Deliver("<not xml");
  EXPECT_EQ(lines.back(), "[corvex] message payload: <not xml");
  dispatcher.Deliver("<message/>", "DestinationUnreachable");
  EXPECT_EQ(lines.back(), "[corvex] error details: <message/>");
  link.AddErrorHandler({.callback = note("error")});
  dispatcher.Deliver("<message/>", "DestinationUnreachable");
  EXPECT_THAT(heard, ElementsAre("prefix1", "exact1", "prefix2", "error"));
}

// Each of two threads adds handlers, asks, sends, and delivers messages as the dispatcher would, at once.
TEST_F(VellocCorvex, TheInterfaceTakesCallsFromTwoThreadsAtOnce) {
  // Declared before the link, which keeps the handlers that count into them.
  std::atomic<int> heard[2] = {0, 0};
  std::atomic<int> unreachable = 0;
  corvex::MemoryDispatcher dispatcher;
  dispatcher.AddEndPoint({"sync", VLCorvexHandler::kSyncServiceCode});
  CorvexInterface link;
  constexpr int kRounds = 20;
  test::OnTwoThreadsAtOnce(
      [&](int thread) {
        const std::string type = "wendle.T" + std::to_string(thread);
        link.AddMessageHandler({type, false, [&heard, thread](const CorvexInterface::Payload&) { ++heard[thread]; }});
        link.AddErrorHandler({.callback = [&](const CorvexInterface::Payload&) { ++unreachable; }});
        EXPECT_TRUE(link.HasRecipient(VLCorvexHandler::kSyncServiceCode));
        EXPECT_THAT(link.FindEndPoints(VLCorvexHandler::kSyncServiceCode), SizeIs(1));
        link.RefreshEndPoints();
        EXPECT_TRUE(link.Send(type, "<m/>", VLCorvexHandler::kSyncServiceCode));
        dispatcher.Deliver("<message><type>" + type + "</type></message>");
        dispatcher.Deliver("<message/>", "DestinationUnreachable");
      },
      kRounds);
  // In round r a thread's message finds the r handlers that it has added; the other thread's are of another type.
  for (const std::atomic<int>& count : heard) EXPECT_EQ(count, kRounds * (kRounds + 1) / 2);
  EXPECT_GE(unreachable, 2 * kRounds * (kRounds + 1) / 2);
  EXPECT_THAT(dispatcher.Sent(), SizeIs(2 * kRounds));
}

// Both threads hear that the sync service has started and stopped, and its preference come and go: each change is
// told once, so as many "on" as "off" are heard.
TEST_F(VellocCorvex, TheHandlerTakesCallsFromTwoThreadsAtOnce) {
  corvex::MemoryDispatcher dispatcher;
  dispatcher.AddEndPoint({"sync", VLCorvexHandler::kSyncServiceCode});
  CorvexInterface link;
  std::atomic<int> started[2] = {0, 0}, available[2] = {0, 0};
  VLCorvexHandler handler([&](bool value, bool) { ++started[value]; }, [&](bool value, bool) { ++available[value]; },
                          link);
  handler.SetEnabled(true);
  EXPECT_EQ(started[false], 1);
  EXPECT_EQ(available[false], 1);
  started[false] = available[false] = 0;
  const auto comeAndGo = [&] {
    for (const bool value : {true, false}) {
      handler.UpdateHasStartedUpStatus(value, false);
      handler.UpdateFontSyncStatus(value, false);
    }
  };
  constexpr int kRounds = 20;
  test::OnTwoThreadsAtOnce(
      [&](int) {
        comeAndGo();
        EXPECT_FALSE(handler.SendHasStartedUpQuery(5s).empty());
        EXPECT_FALSE(handler.SendFontSyncStatusQuery(5s).empty());
        EXPECT_GE(handler.CountOpenQueries(), 2U);
      },
      kRounds);
  EXPECT_GE(started[true], kRounds);
  EXPECT_EQ(started[true], started[false]);
  // Whether the two were ever on together depends on how the threads met; that they are off now, and on once when
  // both come, does not.
  EXPECT_EQ(available[true], available[false]);
  const int availableBefore = available[true];
  handler.UpdateHasStartedUpStatus(true, false);
  handler.UpdateFontSyncStatus(true, false);
  EXPECT_EQ(available[true], availableBefore + 1);
  comeAndGo();
  EXPECT_EQ(available[false], availableBefore + 1);
  EXPECT_EQ(handler.CountOpenQueries(), 2 + 2 * 2 * kRounds);  // With the two of the start.

  // While one thread disables and enables again, which asks the two questions each time, the other goes on.
  const std::size_t sent = dispatcher.Sent().size();
  test::OnTwoThreadsAtOnce(
      [&](int thread) {
        if (thread == 0) {
          handler.SetEnabled(false);
          handler.SetEnabled(true);
        } else {
          comeAndGo();
          EXPECT_FALSE(handler.SendHasStartedUpQuery(5s).empty());
        }
      },
      kRounds);
  EXPECT_THAT(dispatcher.Sent(), SizeIs(sent + 2 * kRounds + kRounds));

  // Of two that disable at once, either forgets the open queries; of two that enable, one asks.
  test::OnTwoThreadsAtOnce([&](int) { handler.SetEnabled(false); }, 1);
  EXPECT_EQ(handler.CountOpenQueries(), 0);
  test::OnTwoThreadsAtOnce([&](int) { handler.SetEnabled(true); }, 1);
  EXPECT_THAT(dispatcher.Sent(), SizeIs(sent + 3 * kRounds + 2));
  EXPECT_EQ(handler.CountOpenQueries(), 2);
}

}  // namespace
}  // namespace vl
