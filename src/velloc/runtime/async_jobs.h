#pragma once

#include <functional>

namespace vl {

/// Runs the job on a thread of its own and returns at once. What it throws is dropped. Any thread.
void StartAsyncJob(std::function<void()> job);

/// Returns when no job is left but the calling one, also none that was started meanwhile.
void WaitForAsyncJobs();

/// For the top of a thread: work that is empty or throws must not end the process.
void RunAndIgnoreFailure(const std::function<void()>& work) noexcept;

}  // namespace vl
