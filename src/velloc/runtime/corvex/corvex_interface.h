#pragma once

#include <boost/property_tree/ptree_fwd.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "corvex/dispatcher.h"

namespace vl::CX {

class ILogger {
 public:
  virtual ~ILogger() = default;
  virtual int GetLevel() const = 0;
  virtual void Log(int level, const char* sourceFile, int line, const std::string& text) = 0;
};

/// Forwards what the dispatcher delivers to a function. Throws `std::logic_error` when it has none.
class CorvexMessageCurrier final : public corvex::ICorvexMessageListener {
 public:
  explicit CorvexMessageCurrier(std::function<void(const corvex::ReceivedMessage&)> proc) : mProc(std::move(proc)) {}
  void ReceiveMessage(const corvex::ReceivedMessage& message) override;

 private:
  std::function<void(const corvex::ReceivedMessage&)> mProc;
};

/// Sends messages to the maker's other applications and hands theirs to handlers. Where Corvex is not installed it
/// knows no recipient and sends nothing. Any thread; handlers run with no lock held.
class CorvexInterface {
 public:
  using Payload = boost::property_tree::ptree;

  struct Handler {
    std::string pattern;  ///< The type of the messages that it wants.
    bool matchPrefix = false;
    std::function<void(const Payload&)> callback;
  };

  static CorvexInterface& GetInstance();

  /// The logger may be null.
  explicit CorvexInterface(ILogger* logger = nullptr);
  ~CorvexInterface();

  void AddMessageHandler(Handler handler);
  /// Hears of every destination that could not be reached, whatever its pattern.
  void AddErrorHandler(Handler handler);

  /// Null asks only whether Corvex is ready.
  bool HasRecipient(const char* applicationCode);
  bool Send(const std::string& type, const std::string& payload, const std::string& applicationCode);
  std::vector<corvex::EndPoint> FindEndPoints(const std::string& applicationCode);
  void RefreshEndPoints();

 private:
  struct ReleaseDispatcher {
    void operator()(corvex::ICorvexMessageDispatcher* dispatcher) const { dispatcher->ReleaseInstance(); }
  };

  bool IsReady() const;
  bool ReportMessageError(corvex::Result result) const;
  void OnMessage(const corvex::ReceivedMessage& message);
  std::vector<Handler> FindHandlers(const std::vector<Handler>& handlers, const std::string& type) const;
  void ReportUnreachable(const Payload& payload, const std::string& text);
  void Log(const std::string& text, int line = __builtin_LINE()) const;

  ILogger* const mLogger;
  const std::unique_ptr<corvex::ICorvexMessageDispatcher, ReleaseDispatcher> mDispatcher;
  CorvexMessageCurrier mMessageListener;
  CorvexMessageCurrier mErrorListener;

  mutable std::recursive_mutex mMutex;
  corvex::EndPoint mOwnEndPoint;
  std::vector<corvex::EndPoint> mEndPoints;
  std::vector<Handler> mMessageHandlers;
  std::vector<Handler> mErrorHandlers;
};

}  // namespace vl::CX
