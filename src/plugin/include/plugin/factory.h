#pragma once

#include "folvane/object/plugin.h"
#include "plugin/implementation_ids.h"

/// Tells the host how to make one implementation class. Records are static objects; each links itself into the
/// registry while the library loads.
class FactoryRecord {
 public:
  FactoryRecord(ImplementationID id, const FactoryFunctions& functions) : id_(id), functions_(functions) {
    RegisterFactory(*this);
  }
  FactoryRecord(const FactoryRecord&) = delete;
  FactoryRecord& operator=(const FactoryRecord&) = delete;

  /// Hands every record to the session's object model, last registered first.
  static void RegisterImplementations(PluginID owner);

 private:
  static void RegisterFactory(FactoryRecord& record);

  ImplementationID id_;
  FactoryFunctions functions_;
  const FactoryRecord* next_ = nullptr;
};

/// Declares `Class`, beside its definition, under the identifier `k<Class>Impl`.
#define IMPLEMENTATION(Class) const FactoryRecord k##Class##Record(k##Class##Impl, FactoryFunctions::Of<Class>())

/// The same for a class whose record has a read/write hook, which calls its `void ReadWrite(IKvStream&)`.
#define PERSISTENT_IMPLEMENTATION(Class) \
  const FactoryRecord k##Class##Record(k##Class##Impl, FactoryFunctions::OfPersistent<Class>())
