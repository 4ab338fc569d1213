#pragma once

#include <atomic>
#include <chrono>
#include <limits>
#include <map>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "catalogue/font_family.h"
#include "runtime/service/service_link.h"

namespace vl {

class FontManager;

/// Asks the service to sync or unsync fonts. A refusal puts their status back, and so does a refresh that abandons the
/// request before its answer. Otherwise each font stays pending until its file comes or goes, or until its deadline,
/// when the folders decide. No request is ever repeated.
class SyncRequests {
 public:
  SyncRequests(FontManager& manager, ServiceLink& link) : mManager(manager), mLink(link) {}

  void SyncFont(const FontPtr& font, bool sync);
  void SyncFamily(const FontFamilyPtr& family, bool sync);

  /// Any thread.
  void RemovePendingSync(const FontPtr& font);
  /// Those of every catalogue that have the key, with or without its leading dot. Any thread.
  std::vector<FontPtr> TakePendingSyncs(const std::string& key);
  /// After a new catalogue has replaced the model: its fonts show the changes under way. Any thread.
  void ShowPendingInCurrentCatalogue();

  /// Costs one look at the clock while no deadline is due.
  void ExpirePendingSyncRequests();

  /// After the service client has aborted its pending tasks: the requests that got no answer will get none, so their
  /// fonts and families go back to what the folders say, and the clients hear it. An answer that reaches its handler
  /// first keeps its request; one that comes after is only logged. On the caller's thread.
  void AbandonUnanswered();

 private:
  using Results = std::vector<plexar::nimbra::NimbraTaskResult>;
  using RequestNumber = std::uint64_t;
  static constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();

  /// A request sent and not answered yet: of a family, or else of one font.
  struct Unanswered {
    FontPtr font;
    FontFamilyPtr family;
    bool sync = true;
  };

  void AddPendingSync(const FontPtr& font, std::chrono::seconds patience);
  std::vector<FontPtr> TakeExpired(std::int64_t now);
  RequestNumber AddUnanswered(Unanswered request);
  /// False when the request was abandoned already, and its answer comes too late.
  bool TakeUnanswered(RequestNumber number);
  void HandleSyncFont(RequestNumber number, const FontPtr& font, bool sync, const Results& results, TaskErrorPtr error);
  void HandleSyncFamily(RequestNumber number, const FontFamilyPtr& family, bool sync, const Results& results,
                        const TaskErrorPtr& error);

  FontManager& mManager;
  ServiceLink& mLink;

  std::mutex mPendingSyncMutex;
  std::unordered_map<FontPtr, std::int64_t> mPendingSyncs;  ///< The deadlines, in seconds since 1970.
  std::atomic<std::int64_t> mFirstDeadline = kNever;        ///< No deadline is earlier.

  std::mutex mUnansweredMutex;
  RequestNumber mLastRequest = 0;
  std::map<RequestNumber, Unanswered> mUnanswered;  ///< In the order they were sent.
};

}  // namespace vl
