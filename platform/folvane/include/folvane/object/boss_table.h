#pragma once

#include <initializer_list>
#include <span>
#include <vector>

#include "folvane/object/unknown.h"

/// One implementation on a boss.
struct BossEntry {
  KvIID iid;
  ImplementationID implementation;
};

struct BossResource {
  ClassID id{};        ///< Defines this class...
  ClassID addTo{};     ///< ...or adds the entries to one that is defined elsewhere.
  ClassID parent{};    ///< Its entries are inherited; an own entry with the same interface wins.
  ServiceID serves{};  ///< One object of the class is a provider of this service, in the order of the table.
  std::vector<BossEntry> with;
};

/// Declares bosses to the host. Define it at namespace scope:
///
///   const BossTable kBosses{
///       {.id = kSetFiltersCmdBoss, .with = {{ICommand::kIID, kSetFiltersCmdImpl}}},
///       {.addTo = kUtilsBoss, .with = {{IFontMenuUIUtils::kIID, kFontMenuUIUtilsImpl}}},
///   };
struct BossTable {
  BossTable(std::initializer_list<BossResource> bosses);
};

/// A new boss of the class, with `extra` on top of the class's entries. Nothing for an unknown class.
Ref<IKvUnknown> CreateBoss(ClassID id, std::span<const BossEntry> extra = {});

template <class T>
Ref<T> CreateObject(ClassID id) {
  return Query<T>(CreateBoss(id));
}
