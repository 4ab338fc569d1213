#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

/// The process, its threads and its surroundings. Any thread.
namespace os {

/// The user's application data, which is the application's data folder. No separator at the end.
std::string RoamingFolder();

/// Where data that can be rebuilt goes. No separator at the end.
std::string CacheFolder();

std::optional<std::string> GetEnvironment(const char* name);

std::uint32_t ProcessId();
bool IsProcessAlive(std::uint32_t processId);

std::uint32_t ThreadId();

/// Names the calling thread for debuggers; the system keeps the first 15 bytes.
void SetThreadName(std::string_view name);

/// A random identifier such as "3f2a8c1e-9b4d-4e7a-8c55-0d1f6b2a9e34".
std::string NewGuid();

/// The whole path of the program or library that holds `address`; empty when none does.
std::string ModulePath(const void* address);

}  // namespace os
