#pragma once

#include <chrono>
#include <ctime>
#include <optional>

/// The two clocks. Read time only here, so that a test can pass hours at once. Any thread.
namespace os {

using WallTimePoint = std::chrono::system_clock::time_point;

/// Time since the machine started. Never goes back.
std::chrono::milliseconds UpTime();

WallTimePoint WallTime();

std::tm ToLocalTime(WallTimePoint time);
std::tm ToUniversalTime(WallTimePoint time);

/// None when the fields name no representable time.
std::optional<WallTimePoint> FromLocalTime(std::tm fields);
std::optional<WallTimePoint> FromUniversalTime(std::tm fields);

}  // namespace os
