#include "runtime/task_execution.h"

#include <system_error>
#include <thread>
#include <utility>

#include "os/process.h"
#include "runtime/async_jobs.h"
#include "runtime/log.h"

namespace vl {
namespace {

std::mutex gMainLoopRunnerMutex;
auto gMainLoopRunner = std::make_shared<MainLoopRunner>();
std::shared_ptr<LoopService> gLoopService;
/// Stays here when it has ended on its own, so that no second one starts before termination.
std::thread gBackgroundThread;
std::atomic<bool> gTerminated = false;

/// Call it under the runner lock.
bool HasRunner() {
  if (!gMainLoopRunner)
    VL_LOG_AS("TaskExecution", VL_ERROR, "Backgound thread and session wrapper has been terminated ");
  return gMainLoopRunner != nullptr;
}

/// Call it under the runner lock.
void SafeCreateVLBackgroundThreadIfNeeded() {
  constexpr std::string_view kLogComponent = "vl::SafeCreateVLBackgroundThreadIfNeeded";
  if (gBackgroundThread.joinable() || gTerminated || !gLoopService) return;
  VL_LOG(VL_TRACE, " CreateVLBackgroundThread called, creating Background Thread");
  gBackgroundThread = std::thread([runner = gMainLoopRunner, service = gLoopService] {
    os::SetThreadName("Velloc");
    RunAndIgnoreFailure([&] {
      StartAsyncJob([service] { service->InitialUpdateCache(); });
      runner->RunMainLoop(*service);
    });
  });
  VL_LOG(VL_TRACE, " Background thread has been created");
}

}  // namespace

void TaskExecution(VLEvent event) {
  {
    const std::scoped_lock lock(gMainLoopRunnerMutex);
    SafeCreateVLBackgroundThreadIfNeeded();
    if (!HasRunner() || gMainLoopRunner->AddEvent(event)) return;
  }
  if (event.mOnDiscarded) event.mOnDiscarded();
}

void TaskExecution(Task task, std::chrono::milliseconds delay) {
  const std::scoped_lock lock(gMainLoopRunnerMutex);
  SafeCreateVLBackgroundThreadIfNeeded();
  if (HasRunner()) gMainLoopRunner->AddTimedEvent(std::move(task), delay);
}

void AttachLoopService(std::shared_ptr<LoopService> service) {
  const std::scoped_lock lock(gMainLoopRunnerMutex);
  gLoopService = std::move(service);
  if (gMainLoopRunner) return;
  gMainLoopRunner = std::make_shared<MainLoopRunner>();
  gTerminated = false;
}

void SafeUpdateLoopRunnerState(MainLoopRunner::State state) {
  std::vector<VLEvent> discarded;
  std::shared_ptr<LoopService> service;
  {
    const std::scoped_lock lock(gMainLoopRunnerMutex);
    if (!HasRunner()) return;
    gMainLoopRunner->SetState(state);
    if (state == MainLoopRunner::State::Normal) return;
    discarded = gMainLoopRunner->ClearQueues();
    service = gLoopService;
  }
  VL_LOG_AS("vl::SafeUpdateLoopRunnerState", VL_TRACE,
            "Setting LoopRunner state to UpdateInProgress, clearing task list");
  if (service) service->AbortAllPendingTasks();
  for (const VLEvent& event : discarded) RunAndIgnoreFailure(event.mOnDiscarded);
}

void SetLoopGateOpen(bool open) {
  const std::scoped_lock lock(gMainLoopRunnerMutex);
  if (gMainLoopRunner) gMainLoopRunner->SetGateOpen(open);
}

void SafeTerminateVLBackgroundThread() {
  // Declared before the lock, so that they die outside it.
  std::shared_ptr<MainLoopRunner> runner;
  std::shared_ptr<LoopService> service;
  std::thread thread;
  {
    const std::scoped_lock lock(gMainLoopRunnerMutex);
    if (!HasRunner()) return;
    gTerminated = true;
    gMainLoopRunner->Stop();
    if (gBackgroundThread.get_id() == std::this_thread::get_id()) {
      throw std::system_error(std::make_error_code(std::errc::resource_deadlock_would_occur));
    }
    thread = std::move(gBackgroundThread);
  }
  // Not under the lock: the work that is still running may post.
  if (thread.joinable()) thread.join();

  const std::scoped_lock lock(gMainLoopRunnerMutex);
  runner = std::move(gMainLoopRunner);
  service = std::move(gLoopService);
}

bool IsVLBackgroundTerminated() { return gTerminated.load(std::memory_order_relaxed); }

}  // namespace vl
