#pragma once

#include <any>
#include <vector>

#include "folvane/object/unknown.h"

class IObserver;
class ISubject;

/// One broadcast. It and its data last only for the call.
struct Notification {
  ClassID change;
  KvIID protocol;
  ISubject* subject = nullptr;
  std::any data;  ///< A pointer, or nothing.

  /// The data when it was sent as exactly a `T*`, with or without the `const`; else null.
  template <class T>
  T* Data() const {
    if (auto* const* changeable = std::any_cast<std::remove_const_t<T>*>(&data)) return *changeable;
    T* const* pointer = std::any_cast<T*>(&data);
    return pointer ? *pointer : nullptr;
  }
};

/// Tells observers of changes to its boss, in the order in which they attached. It keeps none of them alive.
/// An observer may attach, detach or release anything from inside `Update`.
class ISubject : public IKvUnknown {
 public:
  static constexpr KvIID kIID{0x119};

  /// Attaching twice, or detaching what is not attached, does nothing.
  virtual void AttachObserver(IObserver& observer, KvIID protocol) = 0;
  virtual void DetachObserver(const IObserver& observer, KvIID protocol) = 0;
  virtual bool IsAttached(const IObserver& observer, KvIID protocol) const = 0;

  virtual void Change(ClassID change, KvIID protocol, std::any data = {}) = 0;

  /// A muted subject drops its broadcasts. Answers the previous setting.
  virtual bool SetMuted(bool muted) = 0;
};
inline constexpr ImplementationID kCSubjectImpl = NamedID("CSubject");

/// Broadcasts on the subject of `object`'s boss, if it has one.
void Broadcast(AnyInterface object, ClassID change, KvIID protocol, std::any data = {});

class IObserver : public IKvUnknown {
 public:
  static constexpr KvIID kIID{0x11A};

  virtual void Update(const Notification& notification) = 0;

  /// The host calls these when the observer's widget appears in a window and when it goes.
  virtual void AutoAttach() = 0;
  virtual void AutoDetach() = 0;
};

/// The base of observers. Most need only call `Observe` in `AutoAttach` and write `Update`.
class CObserver : public CKvUnknown<IObserver> {
 public:
  using CKvUnknown::CKvUnknown;

  void AutoAttach() override {}

  /// Undoes every `Observe`.
  void AutoDetach() override;

 protected:
  /// Attaches to the subject of `object`'s boss. Does nothing without one.
  void Observe(AnyInterface object, KvIID protocol);

 private:
  std::vector<std::pair<WeakRef<ISubject>, KvIID>> observed_;
};
