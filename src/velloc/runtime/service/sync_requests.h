#pragma once

#include <atomic>
#include <chrono>
#include <limits>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "catalogue/font_family.h"
#include "runtime/service/service_link.h"

namespace vl {

class FontManager;

/// Asks the service to sync or unsync fonts. A refusal puts their status back. Otherwise each font stays pending until
/// its file comes or goes, or until its deadline, when the folders decide. No request is ever repeated.
class SyncRequests {
 public:
  SyncRequests(FontManager& manager, ServiceLink& link) : mManager(manager), mLink(link) {}

  void SyncFont(const FontPtr& font, bool sync);
  void SyncFamily(const FontFamilyPtr& family, bool sync);

  /// Any thread.
  void RemovePendingSync(const FontPtr& font);

  /// Costs one look at the clock while no deadline is due.
  void ExpirePendingSyncRequests();

 private:
  using Results = std::vector<plexar::nimbra::NimbraTaskResult>;
  static constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();

  void AddPendingSync(const FontPtr& font, std::chrono::seconds patience);
  std::vector<FontPtr> TakeExpired(std::int64_t now);
  void HandleSyncFont(const FontPtr& font, bool sync, const Results& results, TaskErrorPtr error);
  void HandleSyncFamily(const FontFamilyPtr& family, bool sync, const Results& results, const TaskErrorPtr& error);

  FontManager& mManager;
  ServiceLink& mLink;

  std::mutex mPendingSyncMutex;
  std::unordered_map<FontPtr, std::int64_t> mPendingSyncs;  ///< The deadlines, in seconds since 1970.
  std::atomic<std::int64_t> mFirstDeadline = kNever;        ///< No deadline is earlier.
};

}  // namespace vl
