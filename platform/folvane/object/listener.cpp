#include "folvane/object/listener.h"

#include <optional>

#include "folvane/object/boss_table.h"
#include "folvane/object/implementations.h"

namespace {

constexpr ClassID kListenerBoss = NamedID("ListenerBoss");
constexpr ImplementationID kListeningObserverImpl = NamedID("ListeningObserver");

const BossTable kBosses{{.id = kListenerBoss, .with = {{IObserver::kIID, kListeningObserverImpl}}}};

class ListeningObserver final : public CObserver {
 public:
  using CObserver::CObserver;
  using CObserver::Observe;

  void Update(const Notification& notification) override {
    if (!only || notification.change == *only) onChange();
  }

  std::optional<ClassID> only;
  std::function<void()> onChange;
};
HOST_IMPLEMENTATION(ListeningObserver);

}  // namespace

Listener::Listener(AnyInterface subject, KvIID protocol, std::function<void()> onChange) {
  const Ref observer = CreateObject<ListeningObserver>(kListenerBoss);
  observer->onChange = std::move(onChange);
  observer->Observe(subject, protocol);
  observer_ = observer;
}

Listener::Listener(AnyInterface subject, KvIID protocol, ClassID change, std::function<void()> onChange)
    : Listener(subject, protocol, std::move(onChange)) {
  Query<ListeningObserver>(observer_)->only = change;
}
