#include "folvane/object/data.h"

#include "folvane/object/implementations.h"

namespace {

template <class Interface>
class ValueData final : public CKvUnknown<Interface> {
 public:
  using CKvUnknown<Interface>::CKvUnknown;
  using Value = typename Interface::Value;

  Value Get() const override { return value_; }
  void Set(Value value) override { value_ = std::move(value); }

 private:
  Value value_{};
};

const HostImplementation kImplementations[] = {
    {kIntDataImpl, FactoryFunctions::Of<ValueData<IIntData>>()},
    {kBoolDataImpl, FactoryFunctions::Of<ValueData<IBoolData>>()},
    {kUIDListDataImpl, FactoryFunctions::Of<ValueData<IUIDListData>>()},
    {kRealDataImpl, FactoryFunctions::Of<ValueData<IRealData>>()},
    {kClassIDListDataImpl, FactoryFunctions::Of<ValueData<IClassIDListData>>()},
    {kStringDataImpl, FactoryFunctions::Of<ValueData<IStringData>>()},
    {kOwnerLinkImpl, FactoryFunctions::Of<ValueData<IOwnerLink>>()},
};

}  // namespace
