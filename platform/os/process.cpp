/*
 * Answers questions about the process and its surroundings, and holds the one piece of shared
 * state here, the data folder's path, behind a mutex. `RoamingFolder` returns what `SetDataFolder`
 * stored, or else works out a default from the environment on each call. `Place` asks it for each
 * path it is given, so a change of folder reaches later paths but not a `Place` already made.
 */
#include "os/process.h"

#include <dlfcn.h>
#include <fmt/core.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <mutex>
#include <random>

#include "os/controls.h"

namespace os {
namespace {

std::mutex dataFolderMutex;
std::string dataFolder;

std::string DefaultDataFolder() {
  // An empty variable counts as an unset one. Without `HOME` the result is relative:
  // "./.local/share/folvane".
  std::string base = GetEnvironment("XDG_DATA_HOME").value_or("");
  if (base.empty()) base = GetEnvironment("HOME").value_or(".") + "/.local/share";
  return base + "/folvane";
}

}  // namespace

void SetDataFolder(std::string folder) {
  folder = std::filesystem::absolute(folder).lexically_normal();
  // `Place` compares paths with this folder plus "/", so a slash left at the end would match
  // nothing. "/a/x/../data/" is stored as "/a/data".
  if (folder.ends_with('/')) folder.pop_back();
  const std::scoped_lock lock(dataFolderMutex);
  dataFolder = std::move(folder);
}

std::string RoamingFolder() {
  const std::scoped_lock lock(dataFolderMutex);
  return dataFolder.empty() ? DefaultDataFolder() : dataFolder;
}

std::string CacheFolder() { return RoamingFolder() + "/Caches"; }

std::optional<std::string> GetEnvironment(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::optional<std::string>(value) : std::nullopt;
}

std::uint32_t ProcessId() { return getpid(); }

bool IsProcessAlive(std::uint32_t processId) {
  // To the system, zero and negative numbers mean groups of processes.
  if (processId == 0 || processId > static_cast<std::uint32_t>(std::numeric_limits<pid_t>::max())) return false;
  // Signal 0 delivers nothing and only checks the target. `EPERM` means that the process exists
  // but may not be signalled by us.
  return kill(static_cast<pid_t>(processId), 0) == 0 || errno == EPERM;
}

std::uint32_t ThreadId() { return gettid(); }

void SetThreadName(std::string_view name) {
  constexpr std::size_t kLongestName = 15;
  // A longer name would be refused, not shortened, and a `string_view` need not end in a zero
  // byte, hence the cut copy.
  pthread_setname_np(pthread_self(), std::string(name.substr(0, kLongestName)).c_str());
}

std::string NewGuid() {
  std::random_device random;
  const auto bits = [&](int count) {
    return std::uniform_int_distribution<std::uint64_t>(0, (1ULL << count) - 1)(random);
  };
  // Sets the top two bits of the fourth group to 10, so it starts with 8, 9, a or b: 14 random
  // bits of 0x0c55 give "8c55".
  constexpr std::uint64_t kVariant = 0x8000;
  return fmt::format("{:08x}-{:04x}-4{:03x}-{:04x}-{:012x}", bits(32), bits(16), bits(12), kVariant | bits(14),
                     bits(48));
}

std::string ModulePath(const void* address) {
  Dl_info module{};
  if (dladdr(address, &module) == 0 || module.dli_fname == nullptr) return {};
  std::error_code ignored;
  return std::filesystem::weakly_canonical(module.dli_fname, ignored);
}

}  // namespace os
