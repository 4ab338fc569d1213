#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "os/clock.h"
#include "runtime/corvex/corvex_interface.h"

namespace vl::corvexhandler {

/// Asks the Mirrant sync service whether it has started and whether font syncing is switched on. The library does not
/// create one: sync requests go ahead without asking. Any thread; callbacks run with no lock held.
class VLCorvexHandler {
 public:
  static constexpr const char* kSyncServiceCode = "MIRRANT";

  /// Gets the new value, and the flag that came with the update.
  using StatusCallback = std::function<void(bool value, bool flag)>;

  /// Either callback may be empty.
  VLCorvexHandler(StatusCallback onStartedUp, StatusCallback onSyncStatus,
                  CX::CorvexInterface& corvex = CX::CorvexInterface::GetInstance());

  /// Enabling announces that nothing is known yet and sends both queries. Disabling forgets what was known.
  void SetEnabled(bool enable);

  /// Each answers the id of the query; empty when it could not be sent, which counts as the answer "no".
  std::string SendHasStartedUpQuery(std::chrono::seconds timeout);
  std::string SendFontSyncStatusQuery(std::chrono::seconds timeout);

  void UpdateHasStartedUpStatus(bool hasStartedUp, bool flag);
  void UpdateFontSyncStatus(bool preference, bool flag);

  std::size_t CountOpenQueries() const;

 private:
  struct Query;

  struct RequestTimer {
    std::function<void()> onNoAnswer;
    os::WallTimePoint due;
  };

  std::string SendQueryWithTimeout(const Query& query, std::chrono::seconds timeout, std::function<void()> onNoAnswer);
  void ResetStatus();
  void NotifyStatus();
  void UpdateSyncAvailability(bool flag);

  const StatusCallback mStartedUpCallback;
  const StatusCallback mSyncStatusCallback;
  CX::CorvexInterface& mCorvex;
  std::atomic<bool> mEnabled = false;

  std::mutex mStatusMutex;
  bool mHasStartedUp = false;
  bool mFontSyncPreference = false;
  bool mSyncAvailable = false;

  mutable std::mutex mTimerMutex;
  std::map<std::string, RequestTimer> mRequestTimers;
};

}  // namespace vl::corvexhandler
