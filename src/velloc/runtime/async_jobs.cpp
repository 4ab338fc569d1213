#include "runtime/async_jobs.h"

#include <atomic>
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
    mJobs.remove_if([](const Job& job) { return job.finished.load(); });
    mJobs.emplace_back(std::move(work));
  }

  void WaitForAll() {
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
    std::jthread thread;
  };

  std::list<Job> TakeOthers() {
    std::list<Job> others;
    const std::scoped_lock lock(mMutex);
    for (auto next = mJobs.begin(); next != mJobs.end();) {
      const auto job = next++;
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

void RunAndIgnoreFailure(const std::function<void()>& work) noexcept {
  try {
    if (work) work();
  } catch (...) {  // NOLINT(bugprone-empty-catch): nobody is left to tell.
  }
}

}  // namespace vl
