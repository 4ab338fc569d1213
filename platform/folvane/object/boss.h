#pragma once

#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "folvane/object/boss_table.h"
#include "folvane/object/plugin.h"

/// An object: its implementations and their one reference count.
class Boss final : public IKvUnknown {
 public:
  Boss(ClassID id, std::shared_ptr<const std::vector<BossEntry>> entries);
  ~Boss() override;

  Boss& GetBoss() const override { return const_cast<Boss&>(*this); }

  ClassID GetClass() const { return class_; }
  std::span<const BossEntry> Entries() const { return *entries_; }

  /// Called by `PreDirty`.
  void (*onDirty)() = nullptr;

  /// How many bosses exist, to find leaks.
  static std::size_t LiveCount();

 private:
  friend class IKvUnknown;

  struct Slot {
    KvIID iid;
    IKvUnknown* object;  ///< Null while it is being constructed.
    void (*destroy)(IKvUnknown*);
  };

  IKvUnknown* Find(KvIID iid);

  ClassID class_;
  std::shared_ptr<const std::vector<BossEntry>> entries_;
  std::vector<Slot> slots_;
  std::shared_ptr<const void> lifetime_;  ///< Made for the first `WeakRef`.
  int references_ = 0;
  bool dying_ = false;
};

/// What a plug-in handed to the object model.
struct Registration {
  PluginID owner;
  ImplementationID id;
  FactoryFunctions functions;
};

namespace object_model {

/// In the order of arrival.
std::span<const Registration> Registrations();
bool Register(const Registration& registration);
void ForgetPlugIns();

/// Null when neither the host nor a plug-in has it.
const FactoryFunctions* FindFactory(ImplementationID id);

/// `watcher` sees each new boss, before any of its implementations exists.
void WatchCreation(std::function<void(Boss&)> watcher);

/// The entries of a class with those of its parents and additions; null for an unknown class.
std::shared_ptr<const std::vector<BossEntry>> EntriesOf(ClassID id);
std::vector<ClassID> ProvidersOf(ServiceID service);

}  // namespace object_model
