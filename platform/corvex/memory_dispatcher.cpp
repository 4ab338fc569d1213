/*
 * Implements the Corvex dispatcher inside one process: messages sent are kept in a list, and
 * listeners hear what Deliver is given. A living MemoryDispatcher installs itself for GetInstance,
 * which counts its users until they call ReleaseInstance. installedMutex guards the installed
 * pointer and mutex_ the state of the object; where both are held, installedMutex is taken first.
 */
#include "corvex/memory_dispatcher.h"

#include <algorithm>

namespace corvex {
namespace {

std::mutex installedMutex;
MemoryDispatcher* installed = nullptr;

// Both functions refer to the text without copying it, so it has to outlive the reader. "abc"
// gives size 4, an empty text size 1.
StringReader ReaderOf(const std::string& text) {
  return {[&text] { return text.size() + 1; },
          [&text](char* buffer) { std::copy_n(text.c_str(), text.size() + 1, buffer); }};
}

}  // namespace

std::string EndPoint::ToXML() const { return "<endPoint><id>" + id + "</id><appId>" + appId + "</appId></endPoint>"; }

ICorvexMessageDispatcher* ICorvexMessageDispatcher::GetInstance() {
  const std::scoped_lock lock(installedMutex);
  if (!installed) return nullptr;
  // installedMutex is still held here, so the destructor cannot get past its own lock between the
  // null check and the count.
  const std::scoped_lock users(installed->mutex_);
  ++installed->users_;
  return installed;
}

MemoryDispatcher::MemoryDispatcher() {
  const std::scoped_lock lock(installedMutex);
  installed = this;
}

MemoryDispatcher::~MemoryDispatcher() {
  const std::scoped_lock lock(installedMutex);
  installed = nullptr;
}

void MemoryDispatcher::AddEndPoint(EndPoint endPoint) {
  std::function<void()> onChanged;
  {
    const std::scoped_lock lock(mutex_);
    endPoints_.push_back(std::move(endPoint));
    // Copied so that it can run after the lock is gone: a callback that asks for the end points
    // takes mutex_ again, which is not recursive.
    onChanged = onEndPointsChanged_;
  }
  if (onChanged) onChanged();
}

void MemoryDispatcher::SetResult(Result result) {
  const std::scoped_lock lock(mutex_);
  result_ = result;
}

void MemoryDispatcher::Deliver(const std::string& payload, const std::string& errorKind) const {
  const Channel wanted = errorKind.empty() ? Channel::kMessages : Channel::kErrors;
  std::vector<ICorvexMessageListener*> listeners;
  {
    // Only the pointers are copied, so a listener has to stay alive until a delivery under way has
    // returned, even if it unregisters meanwhile.
    const std::scoped_lock lock(mutex_);
    for (const auto& [listener, channel] : listeners_) {
      if (channel == wanted) listeners.push_back(listener);
    }
  }
  for (ICorvexMessageListener* listener : listeners) listener->ReceiveMessage({ReaderOf(payload), ReaderOf(errorKind)});
}

std::vector<SuiteMessage> MemoryDispatcher::Sent() const {
  const std::scoped_lock lock(mutex_);
  return sent_;
}

bool MemoryDispatcher::IsInUse() const {
  const std::scoped_lock lock(mutex_);
  return users_ > 0 || !listeners_.empty() || onEndPointsChanged_;
}

void MemoryDispatcher::ReleaseInstance() {
  const std::scoped_lock lock(mutex_);
  --users_;
}

Result MemoryDispatcher::GetEndPoints(EndPoint& own, std::vector<EndPoint>& others) const {
  const std::scoped_lock lock(mutex_);
  // Both outputs are filled whatever the result is, so a failure set by SetResult still comes with
  // end points.
  own = {.id = "self", .appId = "Folvane"};
  others = endPoints_;
  return result_;
}

void MemoryDispatcher::SetEndPointsCallback(std::function<void()> onChanged) {
  const std::scoped_lock lock(mutex_);
  onEndPointsChanged_ = std::move(onChanged);
}

void MemoryDispatcher::RegisterListener(Channel channel, ICorvexMessageListener& listener) {
  const std::scoped_lock lock(mutex_);
  // A listener has one channel: registering it again replaces the earlier channel.
  listeners_[&listener] = channel;
}

void MemoryDispatcher::UnregisterListener(ICorvexMessageListener& listener) {
  const std::scoped_lock lock(mutex_);
  listeners_.erase(&listener);
}

Result MemoryDispatcher::DispatchMessage(const SuiteMessage& message) {
  const std::scoped_lock lock(mutex_);
  // With the result set to kPending, the caller gets kPending and Sent() stays as it was.
  if (result_ == Result::kSuccess) sent_.push_back(message);
  return result_;
}

}  // namespace corvex
