#pragma once

#include <list>
#include <mutex>
#include <span>
#include <vector>

#include "folvane/zut/interfaces.h"
#include "zut/client.h"
#include "zut/holders.h"

/// Looks up each of `names` in the container, into `methods`. False at the first that it lacks.
bool ZutBindMethods(std::span<const ZUTProcName> names, ZUTContainer* container, std::span<ZUTProc> methods);

/// The method tables of one interface, one for each class of container. Emptied by `ZutTerminate`.
class DelVTabListGeneric final : public LazyTerminate {
 public:
  explicit DelVTabListGeneric(const ZUTInterface& (*describe)()) : describe_(describe) {}

  /// Null when the container lacks a method; that class is tried again once the unregister counter moves. Any thread.
  const ZUTProc* GetVTab(ZUTContainer* container);

  void Terminate() override;

 private:
  struct ZUTVTabGeneric {
    ZutStringAtom classSignature;
    std::uint32_t count;
    std::vector<ZUTProc> methods;
    bool bound = false;
  };

  const ZUTInterface& (*describe_)();
  std::mutex mutex_;
  /// Newest first. A stale entry stays, since another thread may be calling through it.
  std::list<ZUTVTabGeneric> entries_;
};
