#include "plugin/factory.h"

#include "folvane/object/session.h"

namespace {

constinit const FactoryRecord* lastRegistered = nullptr;

}  // namespace

void FactoryRecord::RegisterFactory(FactoryRecord& record) { record.next_ = std::exchange(lastRegistered, &record); }

void FactoryRecord::RegisterImplementations(PluginID owner) {
  const Ref objectModel = QuerySession<IObjectModel>();
  if (!objectModel) return;
  for (const FactoryRecord* record = lastRegistered; record; record = record->next_) {
    objectModel->RegisterImplementation(owner, record->id_, record->functions_);
  }
}
