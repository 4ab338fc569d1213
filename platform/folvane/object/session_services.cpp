/*
 * Provides four services of the session boss: registration of implementations, lookup of service
 * providers, a keyed store of session values and a log of analytics events. The table binds each
 * interface to its implementation here, and callers reach them through the session, as
 * GetSessionDataFlag does. The registry, the store and the log keep their state in members, so it
 * lasts as long as the implementation object.
 */
#include <map>

#include "folvane/object/boss.h"
#include "folvane/object/implementations.h"
#include "folvane/object/session.h"

namespace {

constexpr ImplementationID kObjectModelImpl = NamedID("ObjectModel");
constexpr ImplementationID kServiceRegistryImpl = NamedID("ServiceRegistry");
constexpr ImplementationID kSessionDataImpl = NamedID("SessionData");
constexpr ImplementationID kAnalyticsImpl = NamedID("Analytics");

const BossTable kBosses{{.addTo = kSessionBoss,
                         .with = {
                             {IObjectModel::kIID, kObjectModelImpl},
                             {IServiceRegistry::kIID, kServiceRegistryImpl},
                             {FolvaneSessionDataManager::kIID, kSessionDataImpl},
                             {IAnalytics::kIID, kAnalyticsImpl},
                         }}};

class ObjectModel final : public CKvUnknown<IObjectModel> {
 public:
  using CKvUnknown::CKvUnknown;

  bool RegisterImplementation(PluginID owner, ImplementationID id, const FactoryFunctions& functions) override {
    return object_model::Register({owner, id, functions});
  }
};
HOST_IMPLEMENTATION(ObjectModel);

class ServiceRegistry final : public CKvUnknown<IServiceRegistry> {
 public:
  using CKvUnknown::CKvUnknown;

  std::span<const Ref<IKvUnknown>> GetProviders(ServiceID service) override {
    // The first request for a service creates its providers; later ones return the same objects
    // without asking the object model again, even if the list came out empty. Nodes of a std::map
    // do not move, so a span returned for one service stays valid when others are added.
    const auto [entry, isNew] = providers_.try_emplace(service);
    if (isNew) {
      for (const ClassID id : object_model::ProvidersOf(service)) entry->second.push_back(CreateBoss(id));
    }
    return entry->second;
  }

 private:
  std::map<ServiceID, std::vector<Ref<IKvUnknown>>> providers_;
};
HOST_IMPLEMENTATION(ServiceRegistry);

class SessionData final : public CKvUnknown<FolvaneSessionDataManager> {
 public:
  using CKvUnknown::CKvUnknown;

  void Set(SessionDataKey key, Value value) override { values_[key] = std::move(value); }
  void Remove(SessionDataKey key) override { values_.erase(key); }

  // Returns a copy, so a later Set or Remove does not affect what the caller holds.
  std::optional<Value> Get(SessionDataKey key) const override {
    const auto found = values_.find(key);
    return found == values_.end() ? std::nullopt : std::optional(found->second);
  }

 private:
  std::map<SessionDataKey, Value> values_;
};
HOST_IMPLEMENTATION(SessionData);

class Analytics final : public CKvUnknown<IAnalytics> {
 public:
  using CKvUnknown::CKvUnknown;

  bool IsEnabled() const override { return enabled_; }
  void SetEnabled(bool enabled) override { enabled_ = enabled; }
  // The span views the live vector: a later Log may move or erase the events behind it.
  std::span<const Event> GetEvents() const override { return events_; }

  void Log(Event event) override {
    if (!enabled_) return;
    // At 2000 events the oldest 1000 go at once, leaving 1001 after the push. Dropping a block
    // spares shifting the whole vector on each new event.
    if (events_.size() == 2 * kEventsKept) events_.erase(events_.begin(), events_.begin() + kEventsKept);
    events_.push_back(std::move(event));
  }

 private:
  static constexpr std::size_t kEventsKept = 1000;

  std::vector<Event> events_;
  bool enabled_ = true;
};
HOST_IMPLEMENTATION(Analytics);

}  // namespace

bool GetSessionDataFlag(SessionDataKey key, bool fallback) {
  const Ref store = QuerySession<FolvaneSessionDataManager>();
  const auto value = store ? store->Get(key) : std::nullopt;
  // The fallback also covers a missing session store and a value of another type than bool.
  return value && std::holds_alternative<bool>(*value) ? std::get<bool>(*value) : fallback;
}
