#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <system_error>

/// What the application and the tests may do to the stand-in operating system. The plug-in never sees this header.
namespace os {

/// Makes `folder` the roaming folder; the cache folder follows it.
void SetDataFolder(std::string folder);

/// Moves both clocks forward at once, stopped or not.
void AdvanceClocks(std::chrono::milliseconds time);

/// While it lives, the clocks move only through `AdvanceClocks`. One at a time. Its end takes back what the wall clock
/// was advanced meanwhile, so that it agrees again with the times of files, and one test's days do not reach the next.
class StoppedClocks {
 public:
  StoppedClocks();
  /// As if the machine had been up for exactly this long.
  explicit StoppedClocks(std::chrono::milliseconds upTime);
  ~StoppedClocks();
  StoppedClocks(const StoppedClocks&) = delete;
  StoppedClocks& operator=(const StoppedClocks&) = delete;

 private:
  std::chrono::system_clock::duration wallOffset_;
};

/// Calls `tell` once, on the writing thread, when a write first fails because the disk or the user's quota is full
/// (an injected failure counts too); later failures tell nobody. Another call, or an empty function, replaces it.
void OnDiskFull(std::function<void(const std::string& path)> tell);

/// While it lives, `decide` is asked before every write, on the writing thread, holding no lock of this seam: it may
/// write or take locks itself, is asked by several threads at once, and must not throw. When it answers an error, the
/// write stores half of its bytes and fails with that error. Its end waits for the calls under way. One at a time.
class WriteFaults {
 public:
  using Decide = std::function<std::error_code(const std::string& path)>;

  explicit WriteFaults(Decide decide);
  ~WriteFaults();
  WriteFaults(const WriteFaults&) = delete;
  WriteFaults& operator=(const WriteFaults&) = delete;
};

}  // namespace os
