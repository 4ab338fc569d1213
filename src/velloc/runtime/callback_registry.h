#pragma once

#include <map>
#include <mutex>
#include <string>

namespace vl {

/// One callback per client. Any thread. No lock is held while a callback runs, so it may call back into the library.
template <class Callback>
class CallbackRegistry {
 public:
  /// An empty callback is not registered.
  void Register(const std::string& clientId, const Callback& callback) {
    const std::scoped_lock lock(mMutex);
    if (callback) mCallbacks[clientId] = callback;
  }

  void Remove(const std::string& clientId) {
    const std::scoped_lock lock(mMutex);
    mCallbacks.erase(clientId);
  }

  void Clear() {
    const std::scoped_lock lock(mMutex);
    mCallbacks.clear();
  }

  bool IsEmpty() const {
    const std::scoped_lock lock(mMutex);
    return mCallbacks.empty();
  }

  /// In the order of the clients' identifiers.
  template <class... Arguments>
  void Invoke(const Arguments&... arguments) const {
    for (const auto& [clientId, callback] : Snapshot()) callback(nullptr, arguments...);
  }

 private:
  std::map<std::string, Callback> Snapshot() const {
    const std::scoped_lock lock(mMutex);
    return mCallbacks;
  }

  mutable std::mutex mMutex;
  std::map<std::string, Callback> mCallbacks;
};

}  // namespace vl
