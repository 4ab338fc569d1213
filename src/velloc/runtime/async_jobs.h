#pragma once

#include <functional>
#include <memory>

namespace vl {

/// Runs the job on a thread of its own and returns at once. What it throws is dropped. Any thread.
void StartAsyncJob(std::function<void()> job);

/// Returns when no job is left but the calling one, also none that was started meanwhile.
void WaitForAsyncJobs();

/// Runs jobs one after the other, in the order of their start, on an asynchronous job. One that waits for its turn
/// has no thread yet, so the one before it may call `WaitForAsyncJobs`. Copies share the queue, and the jobs run
/// even when no copy is left. Any thread.
class SerialJobs {
 public:
  SerialJobs();
  void Start(std::function<void()> job) const;

 private:
  class Queue;

  std::shared_ptr<Queue> mQueue;
};

/// For the top of a thread: work that is empty or throws must not end the process.
void RunAndIgnoreFailure(const std::function<void()>& work) noexcept;

}  // namespace vl
