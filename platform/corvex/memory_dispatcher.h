#pragma once

#include <map>
#include <mutex>

#include "corvex/dispatcher.h"

namespace corvex {

/// A dispatcher that reaches no other process. While it lives, `GetInstance` answers it. Any thread; the listeners and
/// the callback of the end points run with no lock held, as the library runs them.
class MemoryDispatcher final : public ICorvexMessageDispatcher {
 public:
  MemoryDispatcher();
  ~MemoryDispatcher();

  /// As if the application had started.
  void AddEndPoint(EndPoint endPoint);
  /// From now on `GetEndPoints` and `DispatchMessage` answer this.
  void SetResult(Result result);
  /// Calls the listeners of the error channel when there is an error kind, else those of the message channel.
  void Deliver(const std::string& payload, const std::string& errorKind = {}) const;

  std::vector<SuiteMessage> Sent() const;
  /// Whether someone has yet to give it back, or to unregister from it.
  bool IsInUse() const;

  void ReleaseInstance() override;
  bool IsConfigured() const override { return true; }
  bool IsConnected() const override { return true; }
  Result GetEndPoints(EndPoint& own, std::vector<EndPoint>& others) const override;
  void SetEndPointsCallback(std::function<void()> onChanged) override;
  void RegisterListener(Channel channel, ICorvexMessageListener& listener) override;
  void UnregisterListener(ICorvexMessageListener& listener) override;
  Result DispatchMessage(const SuiteMessage& message) override;

 private:
  friend class ICorvexMessageDispatcher;

  mutable std::mutex mutex_;
  int users_ = 0;
  Result result_ = Result::kSuccess;
  std::vector<EndPoint> endPoints_;
  std::function<void()> onEndPointsChanged_;
  std::map<ICorvexMessageListener*, Channel> listeners_;
  std::vector<SuiteMessage> sent_;
};

}  // namespace corvex
