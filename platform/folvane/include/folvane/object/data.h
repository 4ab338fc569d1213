#pragma once

#include <cstdint>
#include <vector>

#include "folvane/object/geometry.h"
#include "folvane/object/string.h"
#include "folvane/object/unknown.h"

/// One value kept on a boss, starting as zero or empty. Setting it tells nobody.
template <class T, KvIID iid>
class IValueData : public IKvUnknown {
 public:
  static constexpr KvIID kIID = iid;
  using Value = T;

  virtual T Get() const = 0;
  virtual void Set(T value) = 0;
};

template <class Interface>
class CValueData final : public CKvUnknown<Interface> {
 public:
  using CKvUnknown<Interface>::CKvUnknown;
  using Value = typename Interface::Value;

  Value Get() const override { return value_; }
  void Set(Value value) override { value_ = std::move(value); }

 private:
  Value value_{};
};

using IIntData = IValueData<std::int32_t, KvIID{0x1002}>;
using IBoolData = IValueData<bool, KvIID{0x1003}>;
using IUIDListData = IValueData<UIDList, KvIID{0x1006}>;
using IRealData = IValueData<KvReal, KvIID{0x1008}>;
using IClassIDListData = IValueData<std::vector<ClassID>, KvIID{0x1022}>;
using IStringData = IValueData<KvString, NamedID("IStringData")>;

/// Names the boss that opened a popup.
using IOwnerLink = IValueData<WeakRef<IKvUnknown>, KvIID{0x1018}>;

// Each may also stand on a boss under another identifier: `Query<IBoolData>(boss, kTypeAheadIID)`.
inline constexpr ImplementationID kIntDataImpl = NamedID("IntData");
inline constexpr ImplementationID kBoolDataImpl = NamedID("BoolData");
inline constexpr ImplementationID kUIDListDataImpl = NamedID("UIDListData");
inline constexpr ImplementationID kRealDataImpl = NamedID("RealData");
inline constexpr ImplementationID kClassIDListDataImpl = NamedID("ClassIDListData");
inline constexpr ImplementationID kStringDataImpl = NamedID("StringData");
inline constexpr ImplementationID kOwnerLinkImpl = NamedID("OwnerLink");

/// The value on `object`'s boss; zero or empty when the boss has no such data.
template <class Data>
typename Data::Value GetData(AnyInterface object, KvIID iid = Data::kIID) {
  const Ref data = Query<Data>(object, iid);
  return data ? data->Get() : typename Data::Value();
}

/// Does nothing when the boss has no such data.
template <class Data>
void SetData(AnyInterface object, typename Data::Value value, KvIID iid = Data::kIID) {
  if (const Ref data = Query<Data>(object, iid)) data->Set(std::move(value));
}
