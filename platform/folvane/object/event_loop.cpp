#include "folvane/object/event_loop.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <vector>

#include "folvane/object/timer.h"
#include "os/clock.h"

namespace {

using std::chrono::milliseconds;

struct PendingTimer {
  milliseconds due;
  std::optional<milliseconds> period;
  std::function<void()> callback;
};

/// By the order of starting.
std::map<std::uint64_t, PendingTimer> timers;
std::uint64_t lastTimerID = 0;

struct Mailbox {
  std::mutex mutex;
  std::condition_variable arrived;
  std::deque<std::function<void()>> work;
  std::function<void()> wake;
} mailbox;

std::uint64_t AddTimer(PendingTimer timer) {
  timers.emplace(++lastTimerID, std::move(timer));
  return lastTimerID;
}

std::size_t PostedCount() {
  const std::scoped_lock lock(mailbox.mutex);
  return mailbox.work.size();
}

std::function<void()> TakePosted() {
  const std::scoped_lock lock(mailbox.mutex);
  if (mailbox.work.empty()) return nullptr;
  auto work = std::move(mailbox.work.front());
  mailbox.work.pop_front();
  return work;
}

/// One at a time, because any of them may run a modal loop that comes back here.
bool RunPostedWork() {
  const std::size_t count = PostedCount();
  for (std::size_t i = 0; i < count; ++i) {
    if (const auto work = TakePosted()) work();
  }
  return count > 0;
}

bool RunDueTimers() {
  const milliseconds now = os::UpTime();
  std::vector<std::pair<milliseconds, std::uint64_t>> due;
  for (const auto& [id, timer] : timers) {
    if (timer.due <= now) due.emplace_back(timer.due, id);
  }
  std::ranges::sort(due);

  for (const auto& [time, id] : due) {
    const auto timer = timers.find(id);
    if (timer == timers.end() || timer->second.due != time) continue;
    const auto callback = timer->second.callback;
    if (const auto period = timer->second.period) {
      timer->second.due = now + *period;
    } else {
      timers.erase(timer);
    }
    callback();
  }
  return !due.empty();
}

}  // namespace

void Timer::StartOnce(milliseconds delay, std::function<void()> callback) {
  Stop();
  id_ = AddTimer({os::UpTime() + delay, std::nullopt, std::move(callback)});
}

void Timer::StartRepeating(milliseconds period, std::function<void()> callback) {
  Stop();
  id_ = AddTimer({os::UpTime() + period, std::max(period, milliseconds(1)), std::move(callback)});
}

void Timer::Stop() {
  if (id_ != 0) timers.erase(std::exchange(id_, 0));
}

bool Timer::IsRunning() const { return timers.contains(id_); }

void RunLater(std::function<void()> work) {
  const std::scoped_lock lock(mailbox.mutex);
  mailbox.work.push_back(std::move(work));
  mailbox.arrived.notify_one();
  if (mailbox.wake) mailbox.wake();
}

void RunLater(AnyInterface owner, std::function<void()> work) {
  RunLater([weak = WeakRef(owner.Get()), work = std::move(work)] {
    if (const Ref alive = weak.Lock()) work();
  });
}

void CIdleTask::InstallTask(milliseconds delay) {
  installed_ = true;
  timer_.StartOnce(delay, [this] {
    const Ref self = this;
    const milliseconds next = RunTask();
    if (installed_ && next != kEndOfTime) CIdleTask::InstallTask(next);
  });
}

void CIdleTask::UninstallTask() {
  installed_ = false;
  timer_.Stop();
}

namespace event_loop {

bool RunDueWork() {
  const bool ranPosted = RunPostedWork();
  return RunDueTimers() || ranPosted;
}

std::optional<milliseconds> TimeToNextWork() {
  if (PostedCount() > 0) return milliseconds(0);
  if (timers.empty()) return std::nullopt;
  const auto next = std::ranges::min_element(timers, {}, [](const auto& entry) { return entry.second.due; });
  return std::max(next->second.due - os::UpTime(), milliseconds(0));
}

void Sleep(milliseconds limit) {
  limit = std::min(limit, TimeToNextWork().value_or(limit));
  std::unique_lock lock(mailbox.mutex);
  mailbox.arrived.wait_for(lock, limit, [] { return !mailbox.work.empty(); });
}

void SetWaker(std::function<void()> wake) {
  const std::scoped_lock lock(mailbox.mutex);
  mailbox.wake = std::move(wake);
}

void DropPostedWork() {
  while (TakePosted()) {
  }
}

}  // namespace event_loop
