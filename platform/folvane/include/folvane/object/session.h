#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "folvane/object/unknown.h"

// The three bosses that live as long as the application. Resources add to them with `.addTo`.
inline constexpr ClassID kSessionBoss = NamedID("SessionBoss");
/// Implementations with a read/write hook on this boss survive a restart.
inline constexpr ClassID kSessionPreferencesBoss = NamedID("SessionPreferencesBoss");
inline constexpr ClassID kUtilsBoss = NamedID("UtilsBoss");

/// Null before the application has started and after it has ended.
IKvUnknown* GetExecutionContextSession();
IKvUnknown* GetSessionPreferences();

template <class T>
Ref<T> QuerySession(KvIID iid = T::kIID) {
  return Query<T>(GetExecutionContextSession(), iid);
}

template <class T>
Ref<T> QuerySessionPreferences(KvIID iid = T::kIID) {
  return Query<T>(GetSessionPreferences(), iid);
}

class UtilsBoss {
 public:
  template <class T>
  static Ref<T> QueryUtils(KvIID iid = T::kIID) {
    return Query<T>(Get(), iid);
  }

 private:
  static IKvUnknown* Get();
};

/// The bosses that declared `.serves`. On the session.
class IServiceRegistry : public IKvUnknown {
 public:
  static constexpr KvIID kIID{0x120};

  /// In the order of their tables; the first is the default provider. `GetClass` gives a provider's ClassID.
  virtual std::span<const Ref<IKvUnknown>> GetProviders(ServiceID service) = 0;
};

/// The interface `T` of every provider of a service that has it.
template <class T>
std::vector<Ref<T>> QueryProviders(ServiceID service) {
  std::vector<Ref<T>> found;
  if (const Ref registry = QuerySession<IServiceRegistry>()) {
    for (const auto& provider : registry->GetProviders(service)) {
      if (Ref object = Query<T>(provider)) found.push_back(std::move(object));
    }
  }
  return found;
}

/// A provider of `kService` is started once the plug-in has loaded and shut down before it unloads.
class IStartupShutdown : public IKvUnknown {
 public:
  static constexpr KvIID kIID = NamedID("IStartupShutdown");
  static constexpr ServiceID kService = NamedID("StartupShutdownService");

  virtual void Startup() = 0;
  virtual void Shutdown() = 0;
};

enum class SessionDataKey : std::uint32_t {};

/// Small values that last until the application quits.
class FolvaneSessionDataManager : public IKvUnknown {
 public:
  static constexpr KvIID kIID = NamedID("FolvaneSessionDataManager");
  using Value = std::variant<bool, std::int32_t, std::string>;

  virtual void Set(SessionDataKey key, Value value) = 0;
  virtual std::optional<Value> Get(SessionDataKey key) const = 0;
  virtual void Remove(SessionDataKey key) = 0;
};

/// The flag stored under `key`; `fallback` when there is none or it holds another type.
bool GetSessionDataFlag(SessionDataKey key, bool fallback = false);

/// Keeps usage events in memory. On the session.
class IAnalytics : public IKvUnknown {
 public:
  static constexpr KvIID kIID{0x1641B};

  struct Event {
    std::string category;
    std::string name;
    std::string value;
  };

  virtual bool IsEnabled() const = 0;
  virtual void SetEnabled(bool enabled) = 0;

  /// Dropped while disabled.
  virtual void Log(Event event) = 0;

  /// The latest events, oldest first.
  virtual std::span<const Event> GetEvents() const = 0;
};
