#include "folvane/object/data.h"

#include "folvane/object/implementations.h"

namespace {

const HostImplementation kImplementations[] = {
    {kIntDataImpl, FactoryFunctions::Of<CValueData<IIntData>>()},
    {kBoolDataImpl, FactoryFunctions::Of<CValueData<IBoolData>>()},
    {kUIDListDataImpl, FactoryFunctions::Of<CValueData<IUIDListData>>()},
    {kRealDataImpl, FactoryFunctions::Of<CValueData<IRealData>>()},
    {kClassIDListDataImpl, FactoryFunctions::Of<CValueData<IClassIDListData>>()},
    {kStringDataImpl, FactoryFunctions::Of<CValueData<IStringData>>()},
    {kOwnerLinkImpl, FactoryFunctions::Of<CValueData<IOwnerLink>>()},
};

}  // namespace
