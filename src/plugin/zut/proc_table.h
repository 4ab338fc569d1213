#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "folvane/zut/interfaces.h"
#include "folvane/zut/procs.h"

/// The host's count of withdrawn interfaces. Whatever was looked up under another count is stale.
std::uint32_t ZutUnregisterCount();

/// Every procedure of one interface.
class FetchedProcs {
 public:
  /// Converts to whichever procedure type it initialises.
  struct Address {
    template <class Proc>
    operator Proc() const {  // NOLINT(google-explicit-constructor)
      return reinterpret_cast<Proc>(proc);
    }
    ZUTProc proc;
  };

  /// None when no fetcher is held or the host lacks one of them.
  static std::optional<FetchedProcs> Fetch(const ZUTInterface& table);

  Address operator[](std::string_view method) const;

 private:
  explicit FetchedProcs(const ZUTInterface& table) : table_(&table), procs_(table.procs.size()) {}

  const ZUTInterface* table_;
  std::vector<ZUTProc> procs_;
};

/// One named table, bound on demand from any thread. Declare it `constinit`.
///
/// A binding is published whole and never changed or freed: another thread may be calling through it, and static
/// holders release their handles through it until the process ends.
template <class Procs>
class ProcTable {
 public:
  constexpr ProcTable(const ZUTInterface& (*describe)(), Procs (*pick)(const FetchedProcs&))
      : describe_(describe), pick_(pick) {}

  /// The current binding. Null when it cannot be made; the next call tries again.
  const Procs* Get() {
    const Binding* binding = binding_.load(std::memory_order_acquire);
    return IsCurrent(binding) ? &binding->procs : Bind();
  }

  /// The last complete binding, current or not.
  const Procs* Last() const {
    const Binding* binding = binding_.load(std::memory_order_acquire);
    return binding ? &binding->procs : nullptr;
  }

 private:
  struct Binding {
    std::uint32_t count;
    Procs procs;
    const Binding* previous;
  };

  static bool IsCurrent(const Binding* binding) { return binding && binding->count == ZutUnregisterCount(); }

  const Procs* Bind() {
    const std::scoped_lock lock(mutex_);
    const Binding* previous = binding_.load(std::memory_order_relaxed);
    if (IsCurrent(previous)) return &previous->procs;

    const std::uint32_t count = ZutUnregisterCount();
    const auto fetched = FetchedProcs::Fetch(describe_());
    if (!fetched) return nullptr;
    binding_.store(new Binding{count, pick_(*fetched), previous}, std::memory_order_release);
    return Last();
  }

  const ZUTInterface& (*describe_)();
  Procs (*pick_)(const FetchedProcs&);
  std::mutex mutex_;
  std::atomic<const Binding*> binding_ = nullptr;
};
