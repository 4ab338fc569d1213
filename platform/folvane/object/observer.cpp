#include "folvane/object/observer.h"

#include <algorithm>

#include "folvane/object/implementations.h"

namespace {

class CSubject final : public CKvUnknown<ISubject> {
 public:
  using CKvUnknown::CKvUnknown;

  void AttachObserver(IObserver& observer, KvIID protocol) override {
    std::erase_if(attachments_, [](const auto& attachment) { return !attachment->observer.Lock(); });
    if (!IsAttached(observer, protocol))
      attachments_.push_back(std::make_shared<Attachment>(Attachment{&observer, protocol}));
  }

  void DetachObserver(const IObserver& observer, KvIID protocol) override {
    std::erase_if(attachments_, [&](const auto& attachment) { return attachment->Is(observer, protocol); });
  }

  bool IsAttached(const IObserver& observer, KvIID protocol) const override {
    return std::ranges::any_of(attachments_,
                               [&](const auto& attachment) { return attachment->Is(observer, protocol); });
  }

  void Change(ClassID change, KvIID protocol, std::any data) override {
    if (muted_) return;

    // Weak copies: whoever is detached during the broadcast no longer hears it.
    std::vector<std::weak_ptr<Attachment>> audience;
    for (const auto& attachment : attachments_) {
      if (attachment->protocol == protocol) audience.push_back(attachment);
    }
    const Ref self = this;
    const Notification notification{change, protocol, this, std::move(data)};
    for (const auto& member : audience) {
      const Ref observer = member.expired() ? nullptr : member.lock()->observer.Lock();
      if (observer) observer->Update(notification);
    }
  }

  bool SetMuted(bool muted) override { return std::exchange(muted_, muted); }

 private:
  struct Attachment {
    bool Is(const IObserver& who, KvIID what) const { return protocol == what && observer.Lock().Get() == &who; }

    WeakRef<IObserver> observer;
    KvIID protocol;
  };

  std::vector<std::shared_ptr<Attachment>> attachments_;
  bool muted_ = false;
};
HOST_IMPLEMENTATION(CSubject);

}  // namespace

void Broadcast(AnyInterface object, ClassID change, KvIID protocol, std::any data) {
  if (const Ref subject = Query<ISubject>(object)) subject->Change(change, protocol, std::move(data));
}

void CObserver::AutoDetach() {
  for (const auto& [weakSubject, protocol] : std::exchange(observed_, {})) {
    if (const Ref subject = weakSubject.Lock()) subject->DetachObserver(*this, protocol);
  }
}

void CObserver::Observe(AnyInterface object, KvIID protocol) {
  const Ref subject = Query<ISubject>(object);
  if (!subject || subject->IsAttached(*this, protocol)) return;
  subject->AttachObserver(*this, protocol);
  observed_.emplace_back(subject, protocol);
}
