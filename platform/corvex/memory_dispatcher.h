#pragma once

#include <map>

#include "corvex/dispatcher.h"

namespace corvex {

/// A dispatcher that reaches no other process. While it lives, `GetInstance` answers it. One thread, one at a time.
class MemoryDispatcher final : public ICorvexMessageDispatcher {
 public:
  MemoryDispatcher();
  ~MemoryDispatcher();

  /// As if the application had started.
  void AddEndPoint(EndPoint endPoint);
  /// From now on `GetEndPoints` and `DispatchMessage` answer this.
  void SetResult(Result result) { result_ = result; }
  /// Calls the listeners of the error channel when there is an error kind, else those of the message channel.
  void Deliver(const std::string& payload, const std::string& errorKind = {}) const;

  const std::vector<SuiteMessage>& Sent() const { return sent_; }
  /// Whether someone has yet to give it back, or to unregister from it.
  bool IsInUse() const { return users_ > 0 || !listeners_.empty() || onEndPointsChanged_; }

  void ReleaseInstance() override { --users_; }
  bool IsConfigured() const override { return true; }
  bool IsConnected() const override { return true; }
  Result GetEndPoints(EndPoint& own, std::vector<EndPoint>& others) const override;
  void SetEndPointsCallback(std::function<void()> onChanged) override { onEndPointsChanged_ = std::move(onChanged); }
  void RegisterListener(Channel channel, ICorvexMessageListener& listener) override { listeners_[&listener] = channel; }
  void UnregisterListener(ICorvexMessageListener& listener) override { listeners_.erase(&listener); }
  Result DispatchMessage(const SuiteMessage& message) override;

 private:
  friend class ICorvexMessageDispatcher;

  int users_ = 0;
  Result result_ = Result::kSuccess;
  std::vector<EndPoint> endPoints_;
  std::function<void()> onEndPointsChanged_;
  std::map<ICorvexMessageListener*, Channel> listeners_;
  std::vector<SuiteMessage> sent_;
};

}  // namespace corvex
