#pragma once

#include <memory>

#include "runtime/main_loop_runner.h"

// The process-wide runner and its thread, "Velloc". Any thread. A runner exists from the load of the library, or from
// `AttachLoopService`, until termination. Its thread starts with the first post that finds a service attached.
namespace vl {

/// Posts an event. Never waits for the loop, and never runs the task itself. Without a runner the event is lost.
void TaskExecution(VLEvent event);

/// Posts a one-shot timer.
void TaskExecution(Task task, std::chrono::milliseconds delay);

/// Creates the runner when there is none, and gives it the service that it keeps until termination.
void AttachLoopService(std::shared_ptr<LoopService> service);

/// `UpdateInProgress` discards the queued work, aborts the service's requests, and refuses new work until `Normal`.
void SafeUpdateLoopRunnerState(MainLoopRunner::State state);

void SetLoopGateOpen(bool open);

/// Stops and joins the thread, and lets go of the runner with its queued work. One caller at a time.
/// On the thread itself it only asks the loop to stop, and throws `std::system_error`.
void SafeTerminateVLBackgroundThread();

/// The library's cancellation signal, which long work tests between items. Takes no lock.
bool IsVLBackgroundTerminated();

}  // namespace vl
