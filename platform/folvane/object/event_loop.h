#pragma once

#include <chrono>
#include <functional>
#include <optional>

/// The part of the event loop that needs no window: timers and posted work. User-interface thread.
namespace event_loop {

/// Runs the posted work and the timers that are due. What they start waits for the next call. True when any ran.
bool RunDueWork();

/// How long the loop may sleep. None when nothing is pending.
std::optional<std::chrono::milliseconds> TimeToNextWork();

/// Sleeps until work is posted or due, but no longer than `limit`.
void Sleep(std::chrono::milliseconds limit);

/// `wake` is called on the posting thread after each `RunLater`, for a loop that sleeps elsewhere.
void SetWaker(std::function<void()> wake);

void DropPostedWork();

}  // namespace event_loop
