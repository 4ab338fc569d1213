#include <boost/property_tree/ptree.hpp>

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

}  // namespace
}  // namespace vl
