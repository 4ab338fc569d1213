#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

/// Corvex, the maker's library for messages between its applications.
namespace corvex {

enum class Result : std::int32_t {
  kSuccess,
  kPending,
  kNotConfigured,
  kInvalidParameter,
  kBrokerUpdating,
  kBrokerNotRunning,
  kBrokerNotInstalled,
  kUnknown,
};

/// A running application.
struct EndPoint {
  std::string id;
  std::string appId;

  std::string ToXML() const;
  bool operator==(const EndPoint&) const = default;
};

/// A string that stays inside the library. Its size counts the terminating zero, which `getProc` copies too.
struct StringReader {
  std::function<std::size_t()> sizeProc;
  std::function<void(char* buffer)> getProc;
};

struct SuiteMessage {
  static constexpr std::string_view TYPE_PREFIX = "corvex.SuiteMessage.";

  std::string type;
  EndPoint source;
  std::vector<EndPoint> destinations;
  std::string payload;
};

/// A suite message or an error message, as a listener gets it. Valid during that call only.
struct ReceivedMessage {
  static constexpr std::string_view kDestinationUnreachable = "DestinationUnreachable";

  StringReader payload;
  StringReader errorKind;  ///< Empty text unless this is an error message.
};

class ICorvexMessageListener {
 public:
  virtual ~ICorvexMessageListener() = default;
  virtual void ReceiveMessage(const ReceivedMessage& message) = 0;
};

class ICorvexMessageDispatcher {
 public:
  enum class Channel { kMessages, kErrors };

  /// Null where the library is not installed. Give any other answer back with `ReleaseInstance`.
  static ICorvexMessageDispatcher* GetInstance();
  virtual void ReleaseInstance() = 0;

  virtual bool IsConfigured() const = 0;
  virtual bool IsConnected() const = 0;

  virtual Result GetEndPoints(EndPoint& own, std::vector<EndPoint>& others) const = 0;
  /// An empty callback unregisters.
  virtual void SetEndPointsCallback(std::function<void()> onChanged) = 0;

  virtual void RegisterListener(Channel channel, ICorvexMessageListener& listener) = 0;
  virtual void UnregisterListener(ICorvexMessageListener& listener) = 0;
  virtual Result DispatchMessage(const SuiteMessage& message) = 0;

 protected:
  ~ICorvexMessageDispatcher() = default;
};

}  // namespace corvex
