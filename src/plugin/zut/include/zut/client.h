#pragma once

#include <cstdint>

#include "folvane/zut/procs.h"

// The life of the ZUT client. `ZutInit` and `ZutTerminate` run on the host's main thread.

/// Binds the core tables and initialises the terminate list. True at once while bound. After a failure nothing is
/// held, so a later call tries again.
bool ZutInit(ZUTFetcher fetcher);

/// Terminates the list and forgets the fetcher. Tables stay usable until the host's unregister counter moves.
void ZutTerminate();

/// A static object that takes part in `ZutInit` and `ZutTerminate`. The one constructed last goes first.
class LazyTerminate {
 public:
  static constexpr std::uint32_t kDefaultPriority = 8;
  static constexpr std::uint32_t kLastInitialisedPriority = 65000;

  explicit LazyTerminate(std::uint32_t priority = kDefaultPriority);
  virtual ~LazyTerminate();
  LazyTerminate(const LazyTerminate&) = delete;
  LazyTerminate& operator=(const LazyTerminate&) = delete;

  /// False makes `ZutInit` fail.
  virtual bool Init() { return true; }
  virtual void Terminate() {}

 private:
  friend class ZUTDLLEParent;

  LazyTerminate* next_ = nullptr;
  std::uint32_t priority_;
};
