#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include "folvane/object/unknown.h"

/// Calls back on the user-interface thread, by the injected clock. Destroying it stops it, even from its callback.
class Timer {
 public:
  Timer() = default;
  ~Timer() { Stop(); }
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  /// Starting replaces what was pending. A delay of zero means: once the current event has ended.
  void StartOnce(std::chrono::milliseconds delay, std::function<void()> callback);
  void StartRepeating(std::chrono::milliseconds period, std::function<void()> callback);
  void Stop();
  bool IsRunning() const;

 private:
  std::uint64_t id_ = 0;
};

/// Runs `work` on the user-interface thread once the current event has ended. Any thread.
/// Work that is still waiting when the application quits is dropped.
void RunLater(std::function<void()> work);

/// The same, unless `owner` has died by then: `work` may capture it. User-interface thread only.
void RunLater(AnyInterface owner, std::function<void()> work);

class IIdleTask : public IKvUnknown {
 public:
  static constexpr KvIID kIID = NamedID("IIdleTask");

  /// What `RunTask` answers in order not to run again.
  static constexpr std::chrono::milliseconds kEndOfTime = std::chrono::milliseconds::max();

  virtual void InstallTask(std::chrono::milliseconds delay) = 0;
  virtual void UninstallTask() = 0;

  /// Answers the time until the next run.
  virtual std::chrono::milliseconds RunTask() = 0;
};

class CIdleTask : public CKvUnknown<IIdleTask> {
 public:
  using CKvUnknown::CKvUnknown;

  void InstallTask(std::chrono::milliseconds delay) override;
  void UninstallTask() override;

 private:
  Timer timer_;
  bool installed_ = false;
};
