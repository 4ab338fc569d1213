/*
 * Holds one pending request and passes it to a callback, paced by a timer. StartTimer sets the
 * callback and pace, RequestCall stores the latest object, and Tick delivers it. The request stays
 * pending until CallDone, StartTimer or StopTimer clears it.
 */
#include "folvane/fontmenu/deferred_call.h"

#include "folvane/object/boss_table.h"
#include "folvane/object/implementations.h"
#include "folvane/object/observer.h"
#include "folvane/object/session.h"
#include "folvane/object/timer.h"

namespace {

class DeferredCallService final : public CKvUnknown<IDeferredCallService> {
 public:
  using CKvUnknown::CKvUnknown;

  void StartTimer(Callback callback, std::chrono::milliseconds period, Pace pace) override {
    // A request left from an earlier callback must not reach the new one.
    request_.reset();
    callback_ = std::move(callback);
    period_ = period;
    pace_ = pace;
    // At this pace the timer polls: each tick delivers the pending request again until CallDone.
    // At the other pace the timer stays stopped until RequestCall starts it.
    if (pace_ == Pace::kAtNextTick) return timer_.StartRepeating(period_, [this] { Tick(); });
    timer_.Stop();
  }

  void StopTimer() override {
    request_.reset();
    callback_ = nullptr;
    timer_.Stop();
  }

  // Tells whether a callback is set, which at the rested pace is true even while no timer is
  // pending.
  bool IsTimerRunning() const override { return static_cast<bool>(callback_); }
  void RequestCall(std::any object) override {
    // A newer object replaces one not yet delivered, so intermediate requests are lost.
    request_ = std::move(object);
    if (callback_ && pace_ == Pace::kOnceRested) timer_.StartOnce(period_, [this] { Tick(); });
  }
  void CallDone() override { request_.reset(); }
  void ShowPreview() override { Broadcast(GetExecutionContextSession(), kShowPreviewMsg, kIID); }
  void SetInCallback(bool inCallback) override { inCallback_ = inCallback; }
  bool IsInCallback() const override { return inCallback_; }

 private:
  void Tick() {
    if (!request_.has_value()) return;
    // Copies, because the callback may stop the timer or finish the request.
    Callback{callback_}(std::any(request_));
    inCallback_ = false;
  }

  Timer timer_;
  Callback callback_;
  std::chrono::milliseconds period_{};
  Pace pace_ = Pace::kAtNextTick;
  std::any request_;
  bool inCallback_ = false;
};
constexpr ImplementationID kDeferredCallServiceImpl = NamedID("DeferredCallService");
HOST_IMPLEMENTATION(DeferredCallService);

const BossTable kBosses{{.addTo = kSessionBoss, .with = {{IDeferredCallService::kIID, kDeferredCallServiceImpl}}}};

}  // namespace
