/*
 * Holds the events and timers that threads post and runs them on one background thread in short
 * passes. A pass takes an event, waits at the gate, asks for the favourites when they are due,
 * runs a timer and expires old sync requests. Tasks are moved out of the containers under
 * mQueueMutex and run after its release, so a task may itself post.
 */
#include "runtime/main_loop_runner.h"

#include <algorithm>
#include <thread>

#include "os/clock.h"
#include "runtime/async_jobs.h"
#include "runtime/log.h"

namespace vl {
namespace {

constexpr std::string_view kLogComponent = "VLEventLoopRunner";
constexpr std::chrono::milliseconds kPassInterval(10);
constexpr std::chrono::seconds kFavoritesInterval(7200);

}  // namespace

bool MainLoopRunner::AddEvent(VLEvent& event) {
  if (mState == State::UpdateInProgress) return false;
  const auto urgency = static_cast<std::size_t>(std::min(event.mPriority, VLTaskPriority::kHigh));
  const std::scoped_lock lock(mQueueMutex);
  // kHigh goes to the front queue and priority 0 to the last; the min above keeps a larger value
  // inside the array. A refused event has not been moved from, so the caller can still use it.
  mQueues[mQueues.size() - 1 - urgency].push_back(std::move(event));
  return true;
}

void MainLoopRunner::AddTimedEvent(Task task, std::chrono::milliseconds delay) {
  if (mState == State::UpdateInProgress) return;
  const auto due = os::UpTime() + delay;
  const std::scoped_lock lock(mQueueMutex);
  // Of timers that are due together, the one posted last runs first.
  mTimers.emplace_hint(mTimers.lower_bound(due), due, std::move(task));
}

Task MainLoopRunner::GetNextEvent() {
  const std::scoped_lock lock(mQueueMutex);
  for (auto& queue : mQueues) {
    if (queue.empty()) continue;
    Task task = std::move(queue.front().mTask);
    queue.pop_front();
    return task;
  }
  return {};
}

Task MainLoopRunner::TakeDueTimer() {
  const std::scoped_lock lock(mQueueMutex);
  if (mTimers.empty() || mTimers.begin()->first > os::UpTime()) return {};
  return std::move(mTimers.extract(mTimers.begin()).mapped());
}

std::vector<VLEvent> MainLoopRunner::ClearQueues() {
  std::vector<VLEvent> events;
  const std::scoped_lock lock(mQueueMutex);
  for (auto& queue : mQueues) {
    std::ranges::move(queue, std::back_inserter(events));
    queue.clear();
  }
  mTimers.clear();
  return events;
}

void MainLoopRunner::SetGateOpen(bool open) {
  const std::scoped_lock lock(mGateMutex);
  mGateOpen = open;
  mGateCondition.notify_all();
}

void MainLoopRunner::Stop() {
  const std::scoped_lock lock(mGateMutex);
  // mStop is atomic, yet set under the gate lock: otherwise it could change between WaitAtGate's
  // test and its sleep, and the notification would be lost.
  mStop = true;
  mGateCondition.notify_all();
}

void MainLoopRunner::WaitAtGate() {
  std::unique_lock lock(mGateMutex);
  mGateCondition.wait(lock, [this] { return mGateOpen || mStop; });
}

void MainLoopRunner::RunMainLoop(LoopService& service) {
  VL_LOG(VL_TRACE, "MainLoopRunner::RunMainLoop() called!");
  if (!service.StartServiceClient()) return;

  // Counted from the start of the machine, not of the loop.
  std::chrono::milliseconds lastFavoritesRequest{};
  while (!mStop) {
    if (IsWorking()) RunAndIgnoreFailure(GetNextEvent());
    WaitAtGate();
    // With the start value of zero, a machine up for three hours (10800 s) asks in the first pass,
    // and one up for an hour asks about an hour later.
    if (const auto now = os::UpTime(); !mStop && now - lastFavoritesRequest > kFavoritesInterval) {
      // Starts as true, so a call that throws before it answers counts as made and is not repeated
      // in the next pass; an answer of false is.
      bool requested = true;
      RunAndIgnoreFailure([&] { requested = service.RefreshFavorites(); });
      if (requested) lastFavoritesRequest = now;
    }
    if (IsWorking()) RunAndIgnoreFailure(TakeDueTimer());
    if (IsWorking()) RunAndIgnoreFailure([&] { service.ExpirePendingSyncRequests(); });
    std::this_thread::sleep_for(kPassInterval);
  }
  // Stopped: one more pass interval of sleep before the thread ends.
  std::this_thread::sleep_for(kPassInterval);
}

}  // namespace vl
