/*
 * Keeps what is known of the sync service: whether it has started, whether font syncing is wanted,
 * and whether both hold, which makes syncing available. Queries leave as XML through
 * `CorvexInterface`, and one that cannot be sent takes the same update path as the answer "no".
 * Each update stores its value under `mStatusMutex`, stops if nothing changed, and otherwise calls
 * back after the lock is released. Query bookkeeping has a lock of its own, `mTimerMutex`.
 */
#include "runtime/corvex/corvex_handler.h"

#include <fmt/core.h>

#include <utility>

#include "os/process.h"
#include "runtime/async_jobs.h"
#include "runtime/log.h"
#include "storage/utils.h"

namespace vl::corvexhandler {
namespace {

constexpr std::string_view kLogComponent = "VLCorvexHandler";
constexpr std::chrono::seconds kQueryTimeout(5);
constexpr int kIndent = 32;

}  // namespace

// What differs between the two queries. The payload has 32 blanks before `<request>` and before
// `<type>`, while the blanks before `<requestId>` vary: 38 for the startup query, 32 for the
// preferences query.
struct VLCorvexHandler::Query {
  std::string Payload(const std::string& requestId) const {
    return fmt::format(R"(<?xml version="1.0" encoding="utf-8"?>{0}<request>{0}<type>{1}</type>{2})"
                       "<requestId>{3}</requestId></request>",
                       std::string(kIndent, ' '), type, std::string(blanksBeforeId, ' '), requestId);
  }

  const char* type;
  int blanksBeforeId;
};

VLCorvexHandler::VLCorvexHandler(StatusCallback onStartedUp, StatusCallback onSyncStatus, CX::CorvexInterface& corvex)
    : mStartedUpCallback(std::move(onStartedUp)), mSyncStatusCallback(std::move(onSyncStatus)), mCorvex(corvex) {}

void VLCorvexHandler::SetEnabled(bool enable) {
  // The exchange lets just one of several equal calls through: a second `SetEnabled(true)` sends
  // no further queries.
  if (mEnabled.exchange(enable) == enable) return;
  // Whatever a callback or a query throws ends these steps but does not reach the caller;
  // `mEnabled` keeps its new value.
  RunAndIgnoreFailure([&] {
    ResetStatus();
    if (enable) {
      // Comes before the queries, so that clients hear the cleared state before any result of
      // them.
      NotifyStatus();
      SendHasStartedUpQuery(kQueryTimeout);
      SendFontSyncStatusQuery(kQueryTimeout);
    } else {
      const std::scoped_lock lock(mTimerMutex);
      mRequestTimers.clear();
    }
  });
}

std::string VLCorvexHandler::SendHasStartedUpQuery(std::chrono::seconds timeout) {
  VL_LOG(VL_TRACE, "SendHasStartedUpQuery:: Sending query wendle startup status");
  constexpr Query kQuery{.type = "wendle.HasStartedUpRequest", .blanksBeforeId = 38};
  return SendQueryWithTimeout(kQuery, timeout, [this] { UpdateHasStartedUpStatus(false, false); });
}

std::string VLCorvexHandler::SendFontSyncStatusQuery(std::chrono::seconds timeout) {
  VL_LOG(VL_TRACE, "SendFontSyncStatusQuery:: Sending query for wendle fonts preference");
  constexpr Query kQuery{.type = "wendle.PreferencesRequest", .blanksBeforeId = kIndent};
  return SendQueryWithTimeout(kQuery, timeout, [this] { UpdateFontSyncStatus(false, false); });
}

std::string VLCorvexHandler::SendQueryWithTimeout(const Query& query, std::chrono::seconds timeout,
                                                  std::function<void()> onNoAnswer) {
  std::string requestId = utils::ToUpperAscii(os::NewGuid());
  // `Send` does not itself fail for want of a recipient, hence the question before it.
  if (!mCorvex.HasRecipient(kSyncServiceCode) ||
      !mCorvex.Send(query.type, query.Payload(requestId), kSyncServiceCode)) {
    VL_LOG(VL_TRACE, "SendQueryWithTimeout: failed to send status as endpoint doesn't exist anymore");
    // Runs on the calling thread, before the empty id is returned. Straight after a reset the
    // status is already false, so the update finds no change and no callback follows.
    onNoAnswer();
    return {};
  }
  VL_LOG(VL_TRACE, "SendQueryWithTimeout: Request sent successfully");
  // With a timeout of zero the query is sent and its id returned, but it is not counted as open.
  if (timeout.count() != 0) {
    const std::scoped_lock lock(mTimerMutex);
    mRequestTimers[requestId] = {std::move(onNoAnswer), os::WallTime() + timeout};
  }
  return requestId;
}

std::size_t VLCorvexHandler::CountOpenQueries() const {
  const std::scoped_lock lock(mTimerMutex);
  return mRequestTimers.size();
}

void VLCorvexHandler::ResetStatus() {
  VL_LOG(VL_TRACE, "ResetStatus:: setting all status as ", false);
  const std::scoped_lock lock(mStatusMutex);
  // The derived `mSyncAvailable` is cleared too. Were it left true, `UpdateSyncAvailability` would
  // take the next true for no change and stay silent.
  mHasStartedUp = mFontSyncPreference = mSyncAvailable = false;
}

void VLCorvexHandler::NotifyStatus() {
  // Both values are copied under one lock so that they belong together, and the callbacks then run
  // without it.
  const auto [startedAndWanted, available] = [this] {
    const std::scoped_lock lock(mStatusMutex);
    return std::pair(mHasStartedUp && mFontSyncPreference, mSyncAvailable);
  }();
  if (mStartedUpCallback) mStartedUpCallback(startedAndWanted, false);
  if (mSyncStatusCallback) mSyncStatusCallback(available, false);
}

void VLCorvexHandler::UpdateHasStartedUpStatus(bool hasStartedUp, bool flag) {
  {
    const std::scoped_lock lock(mStatusMutex);
    // Stores and compares in one step: of two threads that report the same new value, only one
    // goes on to the callback.
    if (std::exchange(mHasStartedUp, hasStartedUp) == hasStartedUp) return;
  }
  // The status is stored even while disabled; only the callback is left out. It comes before the
  // availability, so clients hear of the start first.
  if (mEnabled && mStartedUpCallback) mStartedUpCallback(hasStartedUp, flag);
  UpdateSyncAvailability(false);
}

void VLCorvexHandler::UpdateFontSyncStatus(bool preference, bool flag) {
  {
    const std::scoped_lock lock(mStatusMutex);
    if (std::exchange(mFontSyncPreference, preference) == preference) return;
    VL_LOG(VL_TRACE, "UpdateFontSyncStatus:: setting syncStatus as ", preference);
  }
  UpdateSyncAvailability(flag);
}

void VLCorvexHandler::UpdateSyncAvailability(bool flag) {
  bool available = false;
  {
    const std::scoped_lock lock(mStatusMutex);
    // A preference that turns true before the service has started is remembered but changes
    // nothing here. When the start is reported later, this becomes true and is announced then,
    // with the flag false.
    available = mHasStartedUp && mFontSyncPreference;
    if (std::exchange(mSyncAvailable, available) == available) return;
  }
  if (mEnabled && mSyncStatusCallback) mSyncStatusCallback(available, flag);
}

}  // namespace vl::corvexhandler
