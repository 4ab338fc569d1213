/*
 * Queues a client's requests and answers them on worker threads, using whichever `Backend` is
 * current when a request's turn comes. `Send` signs and records a request, files it by priority
 * and wakes a worker, which takes it in `NextTask`, runs it through `Ask` and hands result and
 * error to the callback. A blocking call signs its request the same way but runs `Ask` on the
 * calling thread, past the queue. Requests are taken only between `Open` and `Close`. `mutex_`
 * guards the queue and the credentials, and `aborts_` tells a running task that its answer is no
 * longer wanted.
 */
#include "nimbra/task_manager.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <list>
#include <optional>
#include <thread>
#include <utility>

#include "nimbra/backend.h"
#include "os/process.h"

namespace plexar::nimbra {
namespace {

using ::nimbra::Backend;
using ::nimbra::Request;
using ::nimbra::RequestKind;

constexpr int kThreads = 4;
// How long a worker sleeps while tasks are queued but none may start. Lifting a hold signals no
// condition variable, so the workers have to look again.
constexpr std::chrono::milliseconds kHeldRequestPoll(2);

// The last error of each calling thread, shared by all task managers that it uses. The error of a
// queued request goes to its callback instead.
thread_local TaskErrorPtr threadError;

/// The result of a request that answers only whether it succeeded.
struct Nothing {};

template <class Result>
using Serve = std::function<Result(Backend&, const Request&)>;

// Turns a thrown `NimbraTaskError` into the second half of the pair, beside a default-constructed
// result; on success the error is null. The local shared pointer keeps the backend alive until the
// answer is complete, even if its service ends meanwhile.
template <class Result>
std::pair<Result, TaskErrorPtr> Ask(const Request& request, const Serve<Result>& serve) try {
  const auto backend = Backend::Current();
  if (!backend) throw NimbraTaskError{ErrorKind::kUnreachable, "The service does not answer."};
  [[maybe_unused]] auto scripted = backend->Admit(request);
  if constexpr (std::is_same_v<Result, std::string>) {
    if (scripted) return {std::move(*scripted), nullptr};
  }
  if constexpr (std::is_same_v<Result, NimbraCDNResult>) {
    // The text replaces only the catalogue's address, so the other details are still served first,
    // and an error thrown there wins over the script.
    if (scripted) {
      NimbraCDNResult details = serve(*backend, request);
      details.catalogUrl = std::move(*scripted);
      return {std::move(details), nullptr};
    }
  }
  return {serve(*backend, request), nullptr};
} catch (const NimbraTaskError& error) {
  return {Result(), std::make_shared<NimbraTaskError>(error)};
}

// Fits a callback that wants only the error to `Send`, whose callbacks take a result as well.
NBDTaskManager::Callback<Nothing> ErrorOnly(std::function<void(TaskErrorPtr)> done) {
  return [done = std::move(done)](Nothing, TaskErrorPtr error) { done(std::move(error)); };
}

}  // namespace

/// The queue and its threads. They share it, so that a callback may destroy the task manager.
class NBDTaskManager::Connection : public std::enable_shared_from_this<Connection> {
 public:
  // Each worker holds a shared pointer to the connection, so a `shared_ptr` must own it already,
  // and it lives until the last worker ends. Calling this again while open starts no further
  // threads.
  void Open() {
    const std::scoped_lock lock(mutex_);
    if (std::exchange(open_, true)) return;
    for (int i = 0; i < kThreads; ++i) threads_.emplace_back(&Connection::Work, shared_from_this());
  }

  // Moving the threads out under the lock means that a second call finds none left to join. The
  // joins come after the lock is released, because a worker needs `mutex_` to see that `open_` is
  // false.
  void Close() {
    std::vector<std::thread> threads;
    {
      const std::scoped_lock lock(mutex_);
      open_ = false;
      threads.swap(threads_);
    }
    changed_.notify_all();
    // Ahead of the joins, so that a task still being answered skips its callback rather than start
    // it during the shutdown.
    Abort();
    for (std::thread& thread : threads) {
      // The case of a callback that ends the task manager: a thread cannot join itself. Its own
      // shared pointer keeps the connection until it has left `Work`.
      if (thread.get_id() == std::this_thread::get_id()) {
        thread.detach();
      } else {
        thread.join();
      }
    }
  }

  // Drops the queued tasks without calling their callbacks. A task already running is not stopped,
  // and the backend may still carry it out, but its answer is discarded: sent at count 0, it finds
  // 1 afterwards.
  void Abort() {
    std::list<Task> aborted;  // Outlives the lock: what a callback holds may do anything as it goes.
    const std::scoped_lock lock(mutex_);
    aborted.swap(tasks_);
    ++aborts_;
  }

  // Applies to requests signed from now on; queued ones keep the user and token that they were
  // signed with.
  void SetCredentials(const std::string& userID, const std::string& accessToken) {
    const std::scoped_lock lock(mutex_);
    userID_ = userID;
    accessToken_ = accessToken;
  }

  /// Signs a request and lets the service know of it.
  Request Announce(RequestKind kind, std::vector<std::string> subjects) {
    const std::scoped_lock lock(mutex_);
    return AnnounceLocked(kind, std::move(subjects));
  }

  /// Signs a request that waits for its answer, or none while the connection is closed, and then the calling thread's
  /// error says so.
  std::optional<Request> AnnounceIfOpen(RequestKind kind, std::vector<std::string> subjects) {
    const std::scoped_lock lock(mutex_);
    if (!TakesRequestsLocked()) return std::nullopt;
    return AnnounceLocked(kind, std::move(subjects));
  }

  // Returns the request's number, counting from 1, or 0 while the connection is closed; `done` is
  // then never called.
  template <class Result>
  RequestID Send(RequestKind kind, std::vector<std::string> subjects, std::type_identity_t<Serve<Result>> serve,
                 Callback<Result> done, TaskPriority priority = TaskPriority::kNormal) {
    const std::scoped_lock lock(mutex_);
    if (!TakesRequestsLocked()) return 0;
    // The count is read under the lock that `Abort` takes too, so a request sent after an abort
    // carries the new count and is answered. The plain `this` stays valid because the worker
    // running the task shares ownership of the connection.
    auto answer = [this, abortsBefore = aborts_.load(), request = AnnounceLocked(kind, std::move(subjects)),
                   serve = std::move(serve), done = std::move(done)] {
      auto outcome = Ask(request, serve);
      if (aborts_ == abortsBefore) std::apply(done, std::move(outcome));
    };
    // The place before the first task of lower priority lies behind all equals, so these keep
    // their order: among priorities 2, 2, 1 a new 2 goes third.
    const auto lessUrgent = std::ranges::find_if(tasks_, [&](const Task& task) { return task.priority < priority; });
    tasks_.insert(lessUrgent, {kind, priority, std::move(answer)});
    changed_.notify_one();
    return ++lastRequest_;
  }

 private:
  struct Task {
    RequestKind kind;
    TaskPriority priority;
    std::function<void()> answer;
  };

  /// Also tells the calling thread whether the request goes out. Before `Open` and after `Close` none does.
  bool TakesRequestsLocked() const {
    // Success clears the error, so that one left by an earlier call is not taken for this one's.
    threadError = open_ ? nullptr : ::nimbra::MakeError(ErrorKind::kBadParameters, "Not initialised.");
    return open_;
  }

  // Records at sending, not at answering, so a request that is later held or aborted is on record
  // as well. Without a service it is signed but recorded nowhere.
  Request AnnounceLocked(RequestKind kind, std::vector<std::string> subjects) const {
    Request request{kind, userID_, accessToken_, std::move(subjects)};
    if (const auto backend = Backend::Current()) backend->Record(request);
    return request;
  }

  void Work() {
    os::SetThreadName("Nimbra");
    while (const auto task = NextTask()) {
      task->answer();
      // The flag falls only after the callback has returned, so the next change cannot overtake
      // this one's callback.
      if (IsChange(task->kind)) EndChange();
    }
  }

  /// Changes reach the service one at a time, so that the user's last word holds.
  static bool IsChange(RequestKind kind) { return kind == RequestKind::kSync || kind == RequestKind::kSetFavorite; }

  // Needs no signal: this worker goes on to `NextTask` itself, and others that wait beside a
  // queued change look again after the poll interval.
  void EndChange() {
    const std::scoped_lock lock(mutex_);
    changing_ = false;
  }

  // Takes the first task that may start, passing over held kinds and, while a change is under way,
  // further changes. With a held font request ahead of a catalogue request, the catalogue is
  // answered first. None means closed, which ends the worker.
  std::optional<Task> NextTask() {
    std::unique_lock lock(mutex_);
    while (open_) {
      const auto backend = Backend::Current();
      const auto next = std::ranges::find_if(tasks_, [&](const Task& task) {
        return !(backend && backend->IsHeld(task.kind)) && !(changing_ && IsChange(task.kind));
      });
      if (next != tasks_.end()) {
        Task task = std::move(*next);
        tasks_.erase(next);
        // Set under the same lock as the search, so two workers cannot both start a change. `|=`
        // keeps the flag up when this task is no change but another worker's is.
        changing_ |= IsChange(task.kind);
        return task;
      }
      // With nothing queued, only `Send` or `Close` can bring news, and both signal. Otherwise a
      // hold or a running change blocks the queue, which calls for the timed wait.
      if (tasks_.empty()) {
        changed_.wait(lock);
      } else {
        changed_.wait_for(lock, kHeldRequestPoll);
      }
    }
    return std::nullopt;
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
  bool changing_ = false;
  std::string userID_;
  std::string accessToken_;
  RequestID lastRequest_ = 0;
  std::atomic<std::uint64_t> aborts_ = 0;
  std::list<Task> tasks_;  ///< The most urgent first.
  std::vector<std::thread> threads_;
};

NBDTaskManager::NBDTaskManager() : connection_(std::make_shared<Connection>()) {}

// Without this the workers, which share the connection, would keep it alive and waiting after the
// task manager is gone.
NBDTaskManager::~NBDTaskManager() { Terminate(); }

NBDTaskManager* NBDTaskManager::GetInstance() {
  static NBDTaskManager instance;
  return &instance;
}

std::string NBDTaskManager::GetAccessToken() { return Backend::Current() ? os::NewGuid() : std::string(); }

// The credentials come first because the request is signed with them. The connection opens even
// when a script makes the start fail; the caller learns of that only from `GetError`.
void NBDTaskManager::InitializeV2(const ClientSettings& settings) {
  connection_->SetCredentials(settings.userID, settings.accessToken);
  // Starting needs no network, so only a script can make it fail.
  const Request request = connection_->Announce(RequestKind::kInitialize, {settings.trackingID});
  threadError = Backend::Current() ? Ask<Nothing>(request, [](auto&&...) { return Nothing(); }).second : nullptr;
  connection_->Open();
}

void NBDTaskManager::SetUserCredentials(const std::string& userID, const std::string& accessToken) {
  connection_->SetCredentials(userID, accessToken);
}

TaskErrorPtr NBDTaskManager::GetError() const { return threadError; }

void NBDTaskManager::SetError(TaskErrorPtr error) { threadError = std::move(error); }

void NBDTaskManager::AbortAllPendingTasks() { connection_->Abort(); }

void NBDTaskManager::Terminate() { connection_->Close(); }

auto NBDTaskManager::InitCDNDetails(Callback<NimbraCDNResult> done, const std::string& schemaVersion,
                                    const std::string& locale, const std::string& extra) -> RequestID {
  return connection_->Send(
      RequestKind::kCdnDetails, {schemaVersion, locale, extra},
      [=](Backend& backend, const Request&) { return backend.CdnDetails(schemaVersion, locale); }, std::move(done));
}

NimbraCDNResult NBDTaskManager::InitCDNDetails(const std::string& schemaVersion, const std::string& locale,
                                               const std::string& extra) {
  const auto request = connection_->AnnounceIfOpen(RequestKind::kCdnDetails, {schemaVersion, locale, extra});
  // `AnnounceIfOpen` has just set this thread's error, so the pointer is not null here.
  if (!request) return {.status = threadError->kind};
  auto [result, error] = Ask<NimbraCDNResult>(
      *request, [&](Backend& backend, const Request&) { return backend.CdnDetails(schemaVersion, locale); });
  if (error) result.status = error->kind;
  threadError = std::move(error);
  return result;
}

auto NBDTaskManager::GrantSubscription(const std::string& subscription, std::function<void(TaskErrorPtr)> done)
    -> RequestID {
  const auto serve = [](Backend& backend, const Request&) {
    backend.GrantSubscription();
    return Nothing();
  };
  return connection_->Send(RequestKind::kSubscription, {subscription}, serve, ErrorOnly(std::move(done)));
}

auto NBDTaskManager::GetFamilies(const std::string& token, const std::string& modifiedSince,
                                 const std::string& catalogUrl, Callback<std::string> done) -> RequestID {
  return connection_->Send(
      RequestKind::kCatalog, {modifiedSince},
      [=](Backend& backend, const Request&) { return backend.CatalogText(token, modifiedSince, catalogUrl); },
      std::move(done));
}

auto NBDTaskManager::GetFont(const std::string& fontId, const std::string& downloadUrl, const std::string& token,
                             TaskPriority priority, Callback<std::string> done) -> RequestID {
  return connection_->Send(
      RequestKind::kFont, {fontId},
      [=](Backend& backend, const Request&) { return backend.FontBytes(token, fontId, downloadUrl); }, std::move(done),
      priority);
}

auto NBDTaskManager::SyncFamily(const std::vector<std::string>& fontIds, bool sync,
                                Callback<std::vector<NimbraTaskResult>> done) -> RequestID {
  return connection_->Send(
      RequestKind::kSync, fontIds,
      [sync](Backend& backend, const Request& request) { return backend.Sync(request, sync); }, std::move(done));
}

auto NBDTaskManager::SyncFont(const std::string& fontId, bool sync, Callback<std::vector<NimbraTaskResult>> done)
    -> RequestID {
  return SyncFamily({fontId}, sync, std::move(done));
}

auto NBDTaskManager::SetFavorite(const std::string& slug, bool favorite, std::function<void(TaskErrorPtr)> done)
    -> RequestID {
  const auto serve = [=](Backend& backend, const Request& request) {
    // The user comes from the signed request, so a change queued before a switch of users still
    // counts for the one who made it.
    backend.SetFavorite(request.userID, slug, favorite);
    return Nothing();
  };
  return connection_->Send(RequestKind::kSetFavorite, {slug}, serve, ErrorOnly(std::move(done)));
}

auto NBDTaskManager::GetFavoriteFamiliesCount(const std::string& catalogKind, Callback<NimbraTaskResult> done)
    -> RequestID {
  const auto serve = [](Backend& backend, const Request& request) {
    return NimbraTaskResult{.count = backend.Favorites(request.userID).size()};
  };
  return connection_->Send(RequestKind::kFavoriteCount, {catalogKind}, serve, std::move(done));
}

auto NBDTaskManager::GetFavoriteFamilies(const std::string& catalogKind, std::uint64_t page, Callback<std::string> done)
    -> RequestID {
  return connection_->Send(
      RequestKind::kFavoritePage, {catalogKind, std::to_string(page)},
      [page](Backend& backend, const Request& request) { return backend.FavoritesPage(request.userID, page); },
      std::move(done));
}

auto NBDTaskManager::BulkFindFonts(const std::vector<std::string>& names, const std::string& /*locale*/,
                                   Callback<std::vector<BulkFindFontTaskResult>> done) -> RequestID {
  return connection_->Send(
      RequestKind::kBulkFind, names,
      [](Backend& backend, const Request& request) { return backend.Find(request.subjects); }, std::move(done));
}

auto NBDTaskManager::UseFont(const std::string& records, std::function<void(std::int32_t)> done) -> RequestID {
  // The backend has no work to do here, so the report fails only when no service is there or
  // `Admit` throws.
  return connection_->Send(
      RequestKind::kFontUse, {records}, [](auto&&...) { return Nothing(); },
      ErrorOnly(
          [done = std::move(done)](const TaskErrorPtr& error) { done(error ? kReportFailed : kReportAccepted); }));
}

}  // namespace plexar::nimbra
