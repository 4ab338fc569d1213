/*
 * Builds a boss's implementations on demand and destroys them with it. A query looks in slots_
 * first and otherwise creates the object from its registered factory. All implementations share
 * the boss's reference count, and the last Release deletes the boss.
 */
#include "folvane/object/boss.h"

#include <fmt/core.h>

#include <algorithm>
#include <stdexcept>

namespace {

std::size_t liveBosses = 0;

}  // namespace

Boss::Boss(ClassID id, std::shared_ptr<const std::vector<BossEntry>> entries)
    : class_(id), entries_(std::move(entries)) {
  ++liveBosses;
}

Boss::~Boss() {
  // Last finished, first destroyed: a destructor can still query what its constructor queried.
  while (!slots_.empty()) {
    // Taken out before it is destroyed, so that queries made meanwhile cannot find it.
    const Slot slot = slots_.back();
    slots_.pop_back();
    if (slot.object) slot.destroy(slot.object);
  }
  --liveBosses;
}

std::size_t Boss::LiveCount() { return liveBosses; }

IKvUnknown* Boss::Find(KvIID iid) {
  if (iid == kIID) return this;
  if (const auto slot = std::ranges::find(slots_, iid, &Slot::iid); slot != slots_.end()) return slot->object;

  const auto entry = std::ranges::find(*entries_, iid, &BossEntry::iid);
  if (entry == entries_->end() || dying_) return nullptr;
  const FactoryFunctions* factory = object_model::FindFactory(entry->implementation);
  if (!factory)
    throw std::logic_error(
        fmt::format("a boss names implementation {:#x}, which nobody registered", ToNumber(entry->implementation)));

  // The null slot stops recursion: a constructor that queries its own interface gets null.
  slots_.push_back({iid, nullptr, factory->destroy});
  IKvUnknown* object = factory->create(this);
  // Moved to the end because nested queries may have added slots. If A's constructor queries B,
  // the order becomes B, A, and A is destroyed first.
  std::erase_if(slots_, [&](const Slot& slot) { return slot.iid == iid; });
  slots_.push_back({iid, object, factory->destroy});
  return object;
}

IKvUnknown* IKvUnknown::QueryInterface(KvIID iid) const { return GetBoss().Find(iid); }

void IKvUnknown::AddRef() const { ++GetBoss().references_; }

void IKvUnknown::Release() const {
  Boss& boss = GetBoss();
  if (--boss.references_ > 0 || boss.dying_) return;
  // Destructors may take and release references; this flag prevents a second delete.
  boss.dying_ = true;
  boss.lifetime_.reset();
  delete &boss;
}

std::weak_ptr<const void> IKvUnknown::Lifetime() const {
  Boss& boss = GetBoss();
  // A dying boss gives out an expired pointer.
  if (!boss.lifetime_ && !boss.dying_) boss.lifetime_ = std::make_shared<bool>();
  return boss.lifetime_;
}

ClassID GetClass(const IKvUnknown& object) { return object.GetBoss().GetClass(); }

void PreDirty(const IKvUnknown& object) {
  if (const auto onDirty = object.GetBoss().onDirty) onDirty();
}
