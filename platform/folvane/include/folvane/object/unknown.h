#pragma once

#include <concepts>
#include <cstddef>
#include <memory>
#include <utility>

#include "folvane/object/ids.h"

// The object model. An object is a *boss*: a bundle of implementations, one for each interface, with one reference
// count. From any of them `Query` reaches the others. Resource tables say what a boss is made of (boss_table.h).
// Everything here belongs to the user-interface thread.

class Boss;

/// The base of every interface. An interface names its identifier as `kIID`.
class IKvUnknown {
 public:
  /// Answers the boss itself.
  static constexpr KvIID kIID{0x132};

  IKvUnknown() = default;
  IKvUnknown(const IKvUnknown&) = delete;
  IKvUnknown& operator=(const IKvUnknown&) = delete;
  virtual ~IKvUnknown() = default;

  virtual Boss& GetBoss() const = 0;

  // For `Query`, `Ref` and `WeakRef`, which are what code should use.
  IKvUnknown* QueryInterface(KvIID iid) const;  ///< Takes no reference.
  void AddRef() const;
  void Release() const;
  std::weak_ptr<const void> Lifetime() const;
};

/// The base of an implementation of `Interface`.
///
///   class FontMenuTreeData final : public CKvUnknown<IFontMenuTreeData> {
///    public:
///     using CKvUnknown::CKvUnknown;
///
/// An implementation is constructed when it is first queried, and its constructor may query others.
template <class Interface>
class CKvUnknown : public Interface {
 public:
  explicit CKvUnknown(IKvUnknown* boss) : boss_(boss->GetBoss()) {}
  Boss& GetBoss() const final { return boss_; }

 private:
  Boss& boss_;
};

/// A counted reference to an interface, or nothing. It keeps the whole boss alive, so a member that points to the
/// object's own boss or to an ancestor widget is a `WeakRef` or a plain pointer instead.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* object) : object_(object) {
    if (object_) object_->AddRef();
  }
  Ref(const Ref& other) : Ref(other.object_) {}
  template <std::derived_from<T> U>
  Ref(const Ref<U>& other) : Ref(other.Get()) {}
  Ref(Ref&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  Ref& operator=(Ref other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  ~Ref() {
    if (object_) object_->Release();
  }

  T* Get() const { return object_; }
  T* operator->() const { return object_; }
  T& operator*() const { return *object_; }
  explicit operator bool() const { return object_ != nullptr; }
  bool operator==(const Ref&) const = default;

 private:
  T* object_ = nullptr;
};

/// Points to an interface without keeping its boss alive: for links to owners, and for callbacks that may come late.
template <class T>
class WeakRef {
 public:
  WeakRef() = default;
  WeakRef(T* object) : object_(object), lifetime_(object ? object->Lifetime() : std::weak_ptr<const void>()) {}
  WeakRef(const Ref<T>& object) : WeakRef(object.Get()) {}

  /// Nothing once the boss has begun to die.
  Ref<T> Lock() const { return lifetime_.expired() ? nullptr : object_; }

 private:
  T* object_ = nullptr;
  std::weak_ptr<const void> lifetime_;
};

/// A parameter that takes any interface of a boss, as a pointer, a reference or a `Ref`. It may be null.
class AnyInterface {
 public:
  AnyInterface(std::nullptr_t) {}
  AnyInterface(const IKvUnknown* object) : object_(object) {}
  AnyInterface(const IKvUnknown& object) : object_(&object) {}
  template <class T>
  AnyInterface(const Ref<T>& object) : object_(object.Get()) {}

  const IKvUnknown* Get() const { return object_; }
  const IKvUnknown* operator->() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  const IKvUnknown* object_ = nullptr;
};

/// The interface `T` of the boss that `object` belongs to. Nothing when there is no object or the boss lacks it, so
/// queries chain without tests in between. `T` may also be an implementation class; the answer is then nothing when
/// the boss carries another one. Give `iid` where a boss carries one interface under several identifiers.
template <class T>
Ref<T> Query(AnyInterface object, KvIID iid = T::kIID) {
  static_assert(
      std::is_base_of_v<CKvUnknown<IKvUnknown>, T> || std::is_same_v<T, IKvUnknown> || T::kIID != IKvUnknown::kIID,
      "the interface has no kIID of its own");
  return object ? dynamic_cast<T*>(object->QueryInterface(iid)) : nullptr;
}

inline bool IsSameBoss(AnyInterface a, AnyInterface b) { return a && b && &a->GetBoss() == &b->GetBoss(); }

ClassID GetClass(const IKvUnknown& object);

/// Call before changing persistent state, so that the host stores it.
void PreDirty(const IKvUnknown& object);
