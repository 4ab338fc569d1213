#include <fmt/core.h>

#include <algorithm>
#include <stdexcept>
#include <unordered_map>

#include "folvane/object/boss.h"
#include "folvane/object/implementations.h"

namespace {

struct Tables {
  std::vector<BossResource> bosses;
  std::unordered_map<ClassID, std::shared_ptr<const std::vector<BossEntry>>> resolved;
  std::unordered_map<ImplementationID, Registration> factories;
  std::vector<Registration> registrations;
  std::function<void(Boss&)> watcher;
};

/// Static objects of several libraries fill it, in no particular order.
Tables& GetTables() {
  static Tables tables;
  return tables;
}

void Overlay(std::vector<BossEntry>& entries, std::span<const BossEntry> additions) {
  for (const BossEntry& addition : additions) {
    std::erase_if(entries, [&](const BossEntry& entry) { return entry.iid == addition.iid; });
    entries.push_back(addition);
  }
}

}  // namespace

BossTable::BossTable(std::initializer_list<BossResource> bosses) {
  Tables& tables = GetTables();
  for (const BossResource& boss : bosses) {
    if (boss.id != ClassID{} && std::ranges::count(tables.bosses, boss.id, &BossResource::id) != 0) {
      throw std::logic_error(fmt::format("boss class {:#x} is defined twice", ToNumber(boss.id)));
    }
    tables.bosses.push_back(boss);
  }
  tables.resolved.clear();
}

HostImplementation::HostImplementation(ImplementationID id, const FactoryFunctions& functions) {
  if (!GetTables().factories.emplace(id, Registration{{}, id, functions}).second) {
    throw std::logic_error(fmt::format("implementation {:#x} is defined twice", ToNumber(id)));
  }
}

Ref<IKvUnknown> CreateBoss(ClassID id, std::span<const BossEntry> extra) {
  auto entries = object_model::EntriesOf(id);
  if (!entries) return nullptr;
  if (!extra.empty()) {
    auto own = std::make_shared<std::vector<BossEntry>>(*entries);
    Overlay(*own, extra);
    entries = std::move(own);
  }
  const Ref boss = new Boss(id, std::move(entries));
  if (GetTables().watcher) GetTables().watcher(*boss);
  return boss;
}

namespace object_model {

std::span<const Registration> Registrations() { return GetTables().registrations; }

bool Register(const Registration& registration) {
  GetTables().registrations.push_back(registration);
  return GetTables().factories.emplace(registration.id, registration).first->second.owner == registration.owner;
}

void ForgetPlugIns() {
  std::erase_if(GetTables().factories, [](const auto& entry) { return entry.second.owner != PluginID{}; });
  GetTables().registrations.clear();
}

const FactoryFunctions* FindFactory(ImplementationID id) {
  const auto found = GetTables().factories.find(id);
  return found == GetTables().factories.end() ? nullptr : &found->second.functions;
}

void WatchCreation(std::function<void(Boss&)> watcher) { GetTables().watcher = std::move(watcher); }

std::shared_ptr<const std::vector<BossEntry>> EntriesOf(ClassID id) {
  Tables& tables = GetTables();
  if (const auto known = tables.resolved.find(id); known != tables.resolved.end()) return known->second;

  const auto definition = std::ranges::find(tables.bosses, id, &BossResource::id);
  if (id == ClassID{} || definition == tables.bosses.end()) return nullptr;

  auto entries = std::make_shared<std::vector<BossEntry>>();
  if (const auto inherited = EntriesOf(definition->parent)) *entries = *inherited;
  Overlay(*entries, definition->with);
  for (const BossResource& boss : tables.bosses) {
    if (boss.addTo == id) Overlay(*entries, boss.with);
  }
  return tables.resolved[id] = std::move(entries);
}

std::vector<ClassID> ProvidersOf(ServiceID service) {
  std::vector<ClassID> classes;
  for (const BossResource& boss : GetTables().bosses) {
    if (boss.serves == service) classes.push_back(boss.id);
  }
  return classes;
}

}  // namespace object_model
