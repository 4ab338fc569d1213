#pragma once

#include "folvane/object/plugin.h"

/// One implementation class of the host itself.
struct HostImplementation {
  HostImplementation(ImplementationID id, const FactoryFunctions& functions);
};

/// Declares `Class`, beside its definition, under the identifier `k<Class>Impl`.
#define HOST_IMPLEMENTATION(Class) \
  const HostImplementation k##Class##Record(k##Class##Impl, FactoryFunctions::Of<Class>())

/// The same for a class with `void ReadWrite(IKvStream&)`.
#define HOST_PERSISTENT_IMPLEMENTATION(Class) \
  const HostImplementation k##Class##Record(k##Class##Impl, FactoryFunctions::OfPersistent<Class>())
