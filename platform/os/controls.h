#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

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

/// Its end takes back what `AdvanceClocks` moved the wall clock on by while it lived, so that the wall clock agrees
/// again with the times of files; a thread that reads it then sees it go back. The time since the machine started
/// keeps the advance, as it never goes back. Several may live at once, and beside a `StoppedClocks`, each ending
/// before the one that started before it; an inner one takes back its advances also from an outer one.
class WallClockScope {
 public:
  WallClockScope();
  ~WallClockScope();
  WallClockScope(const WallClockScope&) = delete;
  WallClockScope& operator=(const WallClockScope&) = delete;

 private:
  std::chrono::system_clock::duration wallOffset_;
};

/// Calls `tell` once, on the writing thread, when a write first fails because the disk or the user's quota is full
/// (an injected failure counts too); later failures tell nobody. Another call, or an empty function, replaces it.
void OnDiskFull(std::function<void(const std::string& path)> tell);

/// Calls `tell` once, on the changing thread, when a change of a path within `folder` is first refused because the
/// folder cannot be written: a read-only file system, a missing permission, or a path longer than the system takes
/// (an injected refusal counts too). `error` says which. Later refusals tell nobody. Another call, or an empty
/// function, replaces it.
void OnFolderNotWritable(std::string folder,
                         std::function<void(const std::string& path, const std::error_code& error)> tell);

/// Calls `tell` once, on the reading thread, when a file or folder within `folder` is first refused to be opened for
/// reading or listed for a missing permission (an injected refusal counts too). Later refusals tell nobody. Another
/// call, or an empty function, replaces it.
void OnNotReadable(std::string folder, std::function<void(const std::string& path)> tell);

/// Calls `tell` on the thread that met it whenever something that stood in the way of a folder or a file beneath the
/// data folder has been set aside: `path` is where it stood and `aside` where it is kept. Another call, or an empty
/// function, replaces it.
void OnSetAside(std::function<void(const std::string& path, const std::string& aside)> tell);

/// While it lives, names beneath the data folder are reached one folder at a time, as on a kernel that cannot resolve
/// a whole path beneath a folder at once. Any thread; several may live at once.
class StepByStepResolution {
 public:
  StepByStepResolution();
  ~StepByStepResolution();
  StepByStepResolution(const StepByStepResolution&) = delete;
  StepByStepResolution& operator=(const StepByStepResolution&) = delete;
};

/// While it lives, the file layer's calls on this thread find `openat2` refused with `error` (ENOSYS as a kernel
/// without it refuses it, EPERM as a filter that forbids it does), without asking the kernel. One thread only; it
/// may nest.
class RefusedOpenat2 {
 public:
  explicit RefusedOpenat2(int error);
  ~RefusedOpenat2();
  RefusedOpenat2(const RefusedOpenat2&) = delete;
  RefusedOpenat2& operator=(const RefusedOpenat2&) = delete;

 private:
  int previous_;
};

/// While it lives, `decide` is asked before a file is opened for reading and before a folder is listed, as a missing
/// permission would refuse them, for the superuser too. When it answers an error, the opening or listing fails with
/// it. Asked as `WriteFaults` asks, by several threads at once and holding no lock. One at a time.
class ReadFaults {
 public:
  using Decide = std::function<std::error_code(const std::string& path)>;

  explicit ReadFaults(Decide decide);
  ~ReadFaults();
  ReadFaults(const ReadFaults&) = delete;
  ReadFaults& operator=(const ReadFaults&) = delete;
};

/// While it lives, `decide` is asked on the changing thread, before every write of bytes to a file, and with
/// `Reach::kEveryChange` also before every other change of the file system. It is asked holding no lock of this seam:
/// it may write or take locks itself, is asked by several threads at once, and must not throw. When it answers an
/// error, a write stores half of its bytes and fails with that error, and any other change fails with it and does
/// nothing. Its end waits for the calls under way on other threads, so a hook may end its own faults. One at a time.
class WriteFaults {
 public:
  using Decide = std::function<std::error_code(const std::string& path)>;

  enum class Reach {
    kWrites,
    /// Also creating a file or a folder, opening one for writing, naming, renaming, removing and dating one: what a
    /// read-only folder refuses. And waiting for the disk to hold a folder after a durable write, asked with the
    /// folder's path ending in "/".
    kEveryChange,
  };

  explicit WriteFaults(Decide decide, Reach reach = Reach::kWrites);
  ~WriteFaults();
  WriteFaults(const WriteFaults&) = delete;
  WriteFaults& operator=(const WriteFaults&) = delete;
};

/// While it lives, records what each write of `Durability::kSurvivesPowerLoss` waited for the disk for, in order: the
/// file, by the name that it was written for, and then the folder that holds that name, ending in "/". One at a time.
class SyncRecord {
 public:
  SyncRecord();
  ~SyncRecord();
  SyncRecord(const SyncRecord&) = delete;
  SyncRecord& operator=(const SyncRecord&) = delete;

  std::vector<std::string> Synced() const;
};

}  // namespace os
