#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include "velloc/font_types.h"

namespace vl {

using Task = std::function<void()>;

struct VLEvent {
  Task mTask;
  VLTaskPriority mPriority = VLTaskPriority::kNormal;
  /// Runs in place of the task when a refresh discards the event. May be empty.
  Task mOnDiscarded;
};

/// What the loop asks of the rest of the library. The loop holds no lock during these calls.
class LoopService {
 public:
  virtual ~LoopService() = default;

  /// Runs once per thread start, as a job beside the loop.
  virtual void InitialUpdateCache() = 0;
  /// False when the service client failed to start, which ends the loop.
  virtual bool StartServiceClient() = 0;
  /// False when the cache mode keeps no favourites, and then the request is not counted as made.
  virtual bool RefreshFavorites() = 0;
  virtual void ExpirePendingSyncRequests() = 0;
  virtual void AbortAllPendingTasks() = 0;
};

/// The state of the background thread: three queues, one-shot timers and the gate that pauses both. Each pass runs one
/// event and one due timer and then sleeps, so posting never has to wake the thread. Any thread.
class MainLoopRunner {
 public:
  enum class State { Normal, UpdateInProgress };

  /// While the state is `UpdateInProgress` both refuse: the event is then left to the caller.
  [[nodiscard]] bool AddEvent(VLEvent& event);
  void AddTimedEvent(Task task, std::chrono::milliseconds delay);

  /// The oldest of the most urgent events, and the first timer if it is due. Empty when there is none.
  Task GetNextEvent();
  Task TakeDueTimer();

  /// Also drops the timers. Answers the events.
  std::vector<VLEvent> ClearQueues();

  void SetState(State state) { mState = state; }

  /// The loop finishes its current event and waits while the gate is closed.
  void SetGateOpen(bool open);

  /// The thread's body. Returns one pass interval after `Stop`, or at once when the service client cannot start.
  void RunMainLoop(LoopService& service);
  void Stop();

 private:
  static constexpr std::size_t kPriorities = static_cast<std::size_t>(VLTaskPriority::kHigh) + 1;

  bool IsWorking() const { return !mStop && mState == State::Normal; }
  void WaitAtGate();

  std::atomic<bool> mStop = false;
  std::atomic<State> mState = State::Normal;

  std::mutex mQueueMutex;
  std::array<std::deque<VLEvent>, kPriorities> mQueues;  ///< The most urgent first.
  std::multimap<std::chrono::milliseconds, Task> mTimers;

  std::mutex mGateMutex;
  std::condition_variable mGateCondition;
  bool mGateOpen = true;
};

}  // namespace vl
