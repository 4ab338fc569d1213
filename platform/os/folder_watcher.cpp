/*
 * Reports changes of names and contents directly in one folder to a callback, using inotify and a
 * thread of its own. The constructor sets up the notifications, a stop signal and the watch, and
 * starts the thread only if all three succeeded. The destructor signals the stop and joins the
 * thread, so no callback runs after it. The callback runs on that thread and must not destroy the
 * watcher, which would have the thread join itself.
 */
#include "os/folder_watcher.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "os/place.h"
#include "os/process.h"

namespace os {
namespace {

using Action = FolderChange::Action;

constexpr std::pair<std::uint32_t, Action> kActions[] = {
    {IN_CREATE, Action::kAdded},           {IN_DELETE, Action::kRemoved},     {IN_CLOSE_WRITE, Action::kModified},
    {IN_MOVED_FROM, Action::kRenamedFrom}, {IN_MOVED_TO, Action::kRenamedTo},
};

constexpr std::uint32_t WatchedEvents() {
  std::uint32_t events = IN_ONLYDIR | IN_DONT_FOLLOW | IN_EXCL_UNLINK;
  for (const auto& entry : kActions) events |= entry.first;
  return events;
}

// A failed read gives a negative size, so the loop is skipped and the batch is empty.
std::vector<FolderChange> ReadBatch(const Handle& notifications) {
  alignas(inotify_event) char buffer[16384];
  const ssize_t size = read(notifications.Get(), buffer, sizeof buffer);

  std::vector<FolderChange> changes;
  for (ssize_t offset = 0; offset < size;) {
    const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
    for (const auto& [mask, action] : kActions) {
      // An event without a name concerns the watched folder itself and is dropped.
      if (event->len > 0 && (event->mask & mask) != 0) changes.push_back({event->name, action});
    }
    // Records vary in length: `len` counts the name with its padding, so the next header is
    // aligned.
    offset += sizeof(inotify_event) + event->len;
  }
  return changes;
}

}  // namespace

FolderWatcher::FolderWatcher(const std::string& folder, Callback onChanges)
    : onChanges_(std::move(onChanges)),
      notifications_(inotify_init1(IN_CLOEXEC | IN_NONBLOCK)),
      stop_(eventfd(0, EFD_CLOEXEC)) {
  const Place place(folder);
  if (!notifications_ || !stop_ || place.Error()) return;
  watch_ = inotify_add_watch(notifications_.Get(), place.Path().c_str(), WatchedEvents());
  if (watch_ < 0) return;
  thread_ = std::thread(&FolderWatcher::Watch, this);
}

FolderWatcher::~FolderWatcher() {
  if (!IsWatching()) return;
  eventfd_write(stop_.Get(), 1);
  // The watch goes while the thread ends, before the notifications close. Closed with the watch still on, they make
  // the close wait for the kernel to retire it, often for more than 10 ms, and a process ends its watchers in a row.
  inotify_rm_watch(notifications_.Get(), watch_);
  thread_.join();
}

void FolderWatcher::Watch() {
  SetThreadName("FolderWatcher");
  pollfd sources[] = {{.fd = stop_.Get(), .events = POLLIN}, {.fd = notifications_.Get(), .events = POLLIN}};
  // Waits without a time limit. Once the stop is signalled the loop ends, even if changes are
  // still waiting to be read.
  while (TEMP_FAILURE_RETRY(poll(sources, std::size(sources), -1)) > 0 && sources[0].revents == 0) {
    if (auto changes = ReadBatch(notifications_); !changes.empty()) onChanges_(std::move(changes));
  }
}

}  // namespace os
