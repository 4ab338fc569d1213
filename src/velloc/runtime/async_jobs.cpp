/*
 * Gives each job a thread of its own and keeps that thread in a list, so that it can be joined
 * later. `StartAsyncJob` adds to the list, and `WaitForAsyncJobs` empties it of all but the
 * caller's own job. `SerialJobs` builds on this: its queue starts one asynchronous job that takes
 * entries until none is left, then starts another when work arrives again.
 */
#include "runtime/async_jobs.h"

#include <atomic>
#include <deque>
#include <list>
#include <mutex>
#include <thread>
#include <utility>

namespace vl {
namespace {

class PendingFutures {
 public:
  ~PendingFutures() { WaitForAll(); }

  void Start(std::function<void()> work) {
    const std::scoped_lock lock(mMutex);
    // Erasing a job joins its thread. Only finished ones are erased, so this hardly waits although
    // the lock is held.
    mJobs.remove_if([](const Job& job) { return job.finished.load(); });
    mJobs.emplace_back(std::move(work));
  }

  void WaitForAll() {
    // The temporary list dies at the end of each test and joins its threads with the lock
    // released. A job that is being joined can therefore start another: if A starts B, the first
    // round joins A, the second B, and the third finds nothing.
    while (!TakeOthers().empty()) {
    }
  }

 private:
  /// Waits for its thread when it is destroyed.
  struct Job {
    explicit Job(std::function<void()> work)
        : thread([this, work = std::move(work)]() mutable {
            // What the work holds goes first, so that joining a finished job waits for nothing.
            RunAndIgnoreFailure(std::exchange(work, nullptr));
            finished = true;
          }) {}

    std::atomic<bool> finished = false;
    // Declared after `finished`, so the flag exists before the thread runs and outlives the join.
    std::jthread thread;
  };

  std::list<Job> TakeOthers() {
    std::list<Job> others;
    const std::scoped_lock lock(mMutex);
    for (auto next = mJobs.begin(); next != mJobs.end();) {
      // The iterator moves on first, because after the splice `job` belongs to the other list.
      // Splicing leaves the node where it is, so the `this` that its thread holds stays valid.
      const auto job = next++;
      // A thread that joined itself would never return, so the caller's own job stays in the list.
      if (job->thread.get_id() != std::this_thread::get_id()) others.splice(others.end(), mJobs, job);
    }
    return others;
  }

  std::mutex mMutex;
  std::list<Job> mJobs;
};

PendingFutures gPendingFutures;

}  // namespace

void StartAsyncJob(std::function<void()> job) { gPendingFutures.Start(std::move(job)); }

void WaitForAsyncJobs() { gPendingFutures.WaitForAll(); }

class SerialJobs::Queue : public std::enable_shared_from_this<Queue> {
 public:
  void Add(std::function<void()> job) {
    const std::scoped_lock lock(mMutex);
    mJobs.push_back(std::move(job));
    if (mRunning) return;
    StartAsyncJob([self = shared_from_this()] {
      while (const auto next = self->TakeNext()) RunAndIgnoreFailure(next);
    });
    // Set only once the thread has started: if starting throws, the next `Add` tries again. The
    // new thread cannot look too early, since `TakeNext` needs the lock held here.
    mRunning = true;
  }

 private:
  /// Empty when none is left; the next `Add` then starts a new thread.
  std::function<void()> TakeNext() {
    const std::scoped_lock lock(mMutex);
    // Decided under the same lock as in `Add`, so a job is either seen here or finds `mRunning`
    // false and starts a new thread.
    mRunning = !mJobs.empty();
    if (!mRunning) return nullptr;
    auto job = std::move(mJobs.front());
    mJobs.pop_front();
    return job;
  }

  std::mutex mMutex;
  std::deque<std::function<void()>> mJobs;
  bool mRunning = false;
};

SerialJobs::SerialJobs() : mQueue(std::make_shared<Queue>()) {}

void SerialJobs::Start(std::function<void()> job) const {
  // An empty function is how `TakeNext` says that nothing is left. One in the queue would end the
  // loop with `mRunning` still true, and later jobs would never run.
  if (job) mQueue->Add(std::move(job));
}

void RunAndIgnoreFailure(const std::function<void()>& work) noexcept {
  try {
    if (work) work();
  } catch (...) {  // NOLINT(bugprone-empty-catch): nobody is left to tell.
  }
}

}  // namespace vl
