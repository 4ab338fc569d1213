#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "nimbra/task_manager.h"
#include "velloc/status.h"

namespace vl {

using plexar::nimbra::ErrorKind;
using plexar::nimbra::NBDTaskManager;
using plexar::nimbra::TaskErrorPtr;

inline constexpr std::string_view kAdapterLogComponent = "VLPlexarTechAdapter";

struct PlexarTechAdapterParams {
  plexar::nimbra::ClientSettings client;
  std::string schemaVersion;
  std::string locale;
  std::string cdnExtra;
};

/// Owns the service client and the credentials that it is started with. Any thread.
class ServiceLink {
 public:
  explicit ServiceLink(plexar::nimbra::ClientSettings settings) : mSettings(std::move(settings)) {}

  /// Created and initialised on first use; lives as long as the link.
  NBDTaskManager& GetNimbraTasksManager();

  void SetUserCredentials(const std::string& userID, const std::string& accessToken);
  void AbortAllPendingTasks();

  /// Ends the client and waits for the answers that run on other threads.
  void Terminate();

 private:
  /// Null until it is created. The client is called without the lock, because its answers need the lock too.
  NBDTaskManager* ExistingClient();

  std::mutex mMutex;
  plexar::nimbra::ClientSettings mSettings;
  std::unique_ptr<NBDTaskManager> mTaskManager;
};

inline ErrorKind KindOf(const TaskErrorPtr& error) { return error ? error->kind : ErrorKind::kNone; }

/// Requests differ in whether `kNotModified` is a failure.
inline bool Failed(const TaskErrorPtr& error) { return KindOf(error) != ErrorKind::kNone; }
inline bool FailedBeyondNotModified(const TaskErrorPtr& error) {
  return Failed(error) && error->kind != ErrorKind::kNotModified;
}

/// The library's error for a kind, with `detail` after its text. Never fatal. Only `kNone` and `kNotModified` give
/// `Error_None`.
VLError ToVLError(ErrorKind kind, std::string_view detail = {});

/// Reports the failures of a request that the library cannot do without. The first three in a row that say "offline"
/// or "unknown" are reported as "unreachable", on which the client starts the library again. Any thread.
class FailureCounter {
 public:
  /// Does nothing, and answers false, while a fatal error stands.
  bool Report(ErrorKind kind, std::string_view logPrefix, std::string_view detail);

  /// Counts a failure. True while it is one of the first three.
  bool CountAndForgive() { return ++mCount <= kForgivenFailures; }
  void Reset() { mCount = 0; }

 private:
  static constexpr std::uint64_t kForgivenFailures = 3;

  std::atomic<std::uint64_t> mCount = 0;
};

}  // namespace vl
