/*
 * Connects the process to the Corvex dispatcher. The constructor registers two listeners and a
 * callback for changed end points, and the destructor withdraws them. On the way out, `Send` turns
 * an application code into end points from a stored list, which is fetched when empty, and
 * dispatches the message. On the way in, `OnMessage` parses the XML, picks handlers by the message
 * type, and turns to the error handlers for an unreachable destination that no message handler
 * took. Lists are copied under `mMutex` and handlers called after its release.
 */
#include "runtime/corvex/corvex_interface.h"

#include <boost/property_tree/xml_parser.hpp>

#include <algorithm>
#include <sstream>
#include <stdexcept>

namespace vl::CX {
namespace {

using corvex::ICorvexMessageDispatcher;
using corvex::Result;

constexpr int kLogLevel = 2;

void Require(bool condition, const char* complaint) {
  if (!condition) throw std::logic_error(complaint);
}

// Asks for the size, then has the buffer filled. The size counts one closing character, which is
// cut off: a text of 3 characters reports 4. A size of 1 gives an empty string, while 0 or a
// missing function throws `std::logic_error`.
std::string ReadString(const corvex::StringReader& reader) {
  Require(reader.sizeProc != nullptr, "CX_REQUIRE(sizeProc)");
  Require(reader.getProc != nullptr, "CX_REQUIRE(getProc)");
  std::string text(reader.sizeProc(), '\0');
  Require(!text.empty(), "CX_REQUIRE(size > 0)");
  reader.getProc(text.data());
  text.pop_back();
  return text;
}

/// Empty when the text is not XML.
CorvexInterface::Payload ParseMessagePayload(const std::string& text) try {
  CorvexInterface::Payload payload;
  std::istringstream stream(text);
  read_xml(stream, payload);
  return payload;
} catch (const boost::property_tree::xml_parser_error&) {
  return {};
}

std::string Describe(Result result) {
  switch (result) {
    case Result::kNotConfigured: return "Not configured";
    case Result::kInvalidParameter: return "Invalid parameter";
    case Result::kBrokerUpdating: return "OrvikIPCBroker update in progress";
    case Result::kBrokerNotRunning: return "OrvikIPCBroker process does not exist";
    case Result::kBrokerNotInstalled: return "OrvikIPCBroker file does not exist";
    case Result::kUnknown: return "Unknown";
    // `ReportMessageError` lets success and pending pass before it asks for a description, so
    // neither ends up here from there.
    default: return "Unrecognized code";
  }
}

}  // namespace

void CorvexMessageCurrier::ReceiveMessage(const corvex::ReceivedMessage& message) {
  Require(mProc != nullptr, "CX_REQUIRE(fProc)");
  mProc(message);
}

CorvexInterface& CorvexInterface::GetInstance() {
  // Created on first use, without a logger, so this instance logs nothing.
  static CorvexInterface instance;
  return instance;
}

// Both listeners lead to `OnMessage`, which tells errors from messages by their content. The
// members' order matters: the dispatcher is obtained before the listeners are built and released
// after they are gone.
CorvexInterface::CorvexInterface(ILogger* logger)
    : mLogger(logger),
      mDispatcher(ICorvexMessageDispatcher::GetInstance()),
      mMessageListener(std::bind_front(&CorvexInterface::OnMessage, this)),
      mErrorListener(std::bind_front(&CorvexInterface::OnMessage, this)) {
  // Without a dispatcher `IsReady` stays false, and the other methods stop there before they would
  // use the pointer.
  if (!mDispatcher) return;
  mDispatcher->SetEndPointsCallback([this] { RefreshEndPoints(); });
  mDispatcher->RegisterListener(ICorvexMessageDispatcher::Channel::kMessages, mMessageListener);
  mDispatcher->RegisterListener(ICorvexMessageDispatcher::Channel::kErrors, mErrorListener);
}

CorvexInterface::~CorvexInterface() {
  if (!mDispatcher) return;
  // The callback and both listeners point into this object, so they are withdrawn before its
  // members die.
  mDispatcher->SetEndPointsCallback(nullptr);
  mDispatcher->UnregisterListener(mMessageListener);
  mDispatcher->UnregisterListener(mErrorListener);
}

void CorvexInterface::AddMessageHandler(Handler handler) {
  const std::scoped_lock lock(mMutex);
  mMessageHandlers.push_back(std::move(handler));
}

void CorvexInterface::AddErrorHandler(Handler handler) {
  const std::scoped_lock lock(mMutex);
  mErrorHandlers.push_back(std::move(handler));
}

bool CorvexInterface::IsReady() const {
  return mDispatcher && (mDispatcher->IsConfigured() || mDispatcher->IsConnected());
}

bool CorvexInterface::HasRecipient(const char* applicationCode) {
  if (!IsReady()) {
    Log("[corvex] HasRecipient: Corvex not ready");
    return false;
  }
  // An empty code, unlike null, matches no end point and so has no recipient.
  if (!applicationCode || !FindEndPoints(applicationCode).empty()) return true;
  Log(std::string("[corvex] HasRecipient: no recipient - ") + applicationCode);
  return false;
}

bool CorvexInterface::Send(const std::string& type, const std::string& payload, const std::string& applicationCode) {
  if (!IsReady()) return false;
  corvex::SuiteMessage message{.type = std::string(corvex::SuiteMessage::TYPE_PREFIX) + type, .payload = payload};
  {
    // One lock spans both reads, so that destinations and source come from the same refresh.
    // `FindEndPoints` locks again, which the recursive mutex allows. The block ends before
    // dispatching, so the lock is not held during it.
    const std::scoped_lock lock(mMutex);
    // May be empty for an unknown code; the message is dispatched all the same. Callers who care
    // ask `HasRecipient` first.
    message.destinations = FindEndPoints(applicationCode);
    message.source = mOwnEndPoint;
  }
  Log("[corvex] sending: " + message.type);
  return ReportMessageError(mDispatcher->DispatchMessage(message));
}

std::vector<corvex::EndPoint> CorvexInterface::FindEndPoints(const std::string& applicationCode) {
  if (applicationCode.empty()) return {};
  const std::scoped_lock lock(mMutex);
  // Only an empty list is fetched here. A filled one is replaced when the dispatcher reports
  // changed end points or someone calls `RefreshEndPoints`.
  if (mEndPoints.empty()) RefreshEndPoints();
  std::vector<corvex::EndPoint> found = mEndPoints;
  std::erase_if(found, [&](const corvex::EndPoint& endPoint) { return endPoint.appId != applicationCode; });
  return found;
}

void CorvexInterface::RefreshEndPoints() {
  corvex::EndPoint own;
  std::vector<corvex::EndPoint> others;
  // The answer goes into local variables first, so a failure leaves the former end points in
  // place.
  if (!IsReady() || !ReportMessageError(mDispatcher->GetEndPoints(own, others))) return;
  const std::scoped_lock lock(mMutex);
  mOwnEndPoint = std::move(own);
  mEndPoints = std::move(others);
  for (const corvex::EndPoint& endPoint : mEndPoints) Log("[corvex] Added end point: " + endPoint.ToXML());
  Log("[corvex] end points refreshed");
}

bool CorvexInterface::ReportMessageError(Result result) const {
  // Pending counts as success, so true from `Send` means that the message was accepted, not that
  // it has arrived.
  if (result == Result::kSuccess || result == Result::kPending) return true;
  Log("[corvex] Message error: " + Describe(result));
  return false;
}

void CorvexInterface::OnMessage(const corvex::ReceivedMessage& message) {
  const std::string text = ReadString(message.payload);
  const Payload payload = ParseMessagePayload(text);
  // A text that is not XML, or has no such element, yields an empty type. That matches just
  // handlers with an empty pattern.
  const std::string type = payload.get("message.type", "");
  Log("[corvex] getting: " + type);

  // The member is passed by reference and not read until `FindHandlers` holds the lock. What comes
  // back are copies, so a handler may itself add handlers.
  if (const auto handlers = FindHandlers(mMessageHandlers, type); !handlers.empty()) {
    for (const Handler& handler : handlers) handler.callback(payload);
  } else if (ReadString(message.errorKind) == corvex::ReceivedMessage::kDestinationUnreachable) {
    ReportUnreachable(payload, text);
  } else {
    Log("[corvex] unhandled message: " + type);
    Log(text.empty() ? "[corvex] no message payload" : "[corvex] message payload: " + text);
  }
}

auto CorvexInterface::FindHandlers(const std::vector<Handler>& handlers, const std::string& type) const
    -> std::vector<Handler> {
  const std::scoped_lock lock(mMutex);
  std::vector<Handler> found;
  std::ranges::copy_if(handlers, std::back_inserter(found), [&](const Handler& handler) {
    // With `matchPrefix`, the pattern "wendle." accepts "wendle.PreferencesRequest"; without it,
    // only the type "wendle." itself.
    return handler.matchPrefix ? type.starts_with(handler.pattern) : type == handler.pattern;
  });
  return found;
}

void CorvexInterface::ReportUnreachable(const Payload& payload, const std::string& text) {
  // Copied so that the callbacks run without the lock. The patterns are not consulted.
  const std::vector<Handler> handlers = [this] {
    const std::scoped_lock lock(mMutex);
    return mErrorHandlers;
  }();
  for (const Handler& handler : handlers) handler.callback(payload);
  if (!handlers.empty()) return;
  Log("[corvex] unhandled error: " + std::string(corvex::ReceivedMessage::kDestinationUnreachable));
  Log("[corvex] error details: " + text);
}

// The default for `line` is evaluated at the call, so the log shows the caller's line.
void CorvexInterface::Log(const std::string& text, int line) const {
  if (mLogger && mLogger->GetLevel() >= kLogLevel) mLogger->Log(kLogLevel, __FILE__, line, text);
}

}  // namespace vl::CX
