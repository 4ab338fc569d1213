#include "mirrant/sync_service.h"

#include <fmt/core.h>

#include <set>
#include <tuple>

#include "os/file_system.h"
#include "os/process.h"

namespace mirrant {
namespace {

/// The injected clock can jump, so a wait for it is cut into short real ones.
constexpr std::chrono::milliseconds kClockPoll(5);

/// In the names that `os::SetAside` gives.
constexpr std::string_view kSetAsideMark = ".damaged";

std::string PlugInFolder() { return os::RoamingFolder() + "/Orvik/Mirrant/plugins/wendle"; }

/// "a1" for the id "nb-a1-v1". Empty when that is no plain name.
std::string FileNameOf(const nimbra::OfferedFont& font) {
  const std::size_t start = font.id.find('-') + 1;
  std::string name = font.id.substr(start, font.id.rfind('-') - start);
  return name.find('/') == std::string::npos && !name.starts_with('.') ? name : std::string();
}

/// The folders are the service's own: a link in their chain would have it write and remove elsewhere.
void PrepareFolder(const std::string& folder) {
  std::vector<std::string> setAside;
  const auto error = os::CreateDirectoriesWithin(os::RoamingFolder(), folder, &setAside);
  for (const std::string& aside : setAside)
    fmt::print(stderr, "warning: {} was no folder of its own; it is kept as {}\n", folder, aside);
  if (error) fmt::print(stderr, "warning: cannot create {}: {}\n", folder, error.message());
}

}  // namespace

std::string SystemFontsFolder() { return PlugInFolder() + "/r"; }

std::string PseudoFontsFolder() { return PlugInFolder() + "/w"; }

SyncService::SyncService(nimbra::Service& service, std::string userID, std::chrono::milliseconds delay)
    : service_(service), userID_(std::move(userID)), delay_(delay) {
  // A folder that cannot be made leaves its fonts undelivered, as a full disk would.
  PrepareFolder(folder_);
  PrepareFolder(PseudoFontsFolder());
  service_.SetSyncListener(std::bind_front(&SyncService::OnWish, this));
  // Through a link the catch-up would remove someone else's files.
  if (os::IsFolderWithin(os::RoamingFolder(), folder_)) CatchUp();
  thread_ = std::thread(&SyncService::Run, this);
}

SyncService::~SyncService() {
  service_.SetSyncListener(nullptr);
  {
    const std::scoped_lock lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void SyncService::SetDelay(std::chrono::milliseconds delay) {
  const std::scoped_lock lock(mutex_);
  delay_ = delay;
}

void SyncService::NeverDeliver() {
  const std::scoped_lock lock(mutex_);
  delay_.reset();
}

// Only what both lists say is acted on: a list that could not be read removes nothing.
void SyncService::CatchUp() {
  std::error_code error;
  const auto names = os::ListDirectory(folder_, &error);
  if (!names) {
    fmt::print(stderr, "warning: cannot list {}: {}; the fonts are brought in line at a later start\n", folder_,
               error.message());
    return;
  }
  std::set<std::string> unwanted(names->begin(), names->end());
  // Where the service lost its record of the wishes, the fonts that it delivered are what is left of them.
  const bool known = service_.RestoreSyncWishes(userID_, [&](const nimbra::OfferedFont& font) {
    const std::string name = FileNameOf(font);
    return !name.empty() && unwanted.contains(name);
  });
  if (!known) return;
  const auto wishes = service_.SyncWishes(userID_);
  if (!wishes) return;
  for (const nimbra::OfferedFont& font : *wishes) {
    const std::string name = FileNameOf(font);
    if (unwanted.erase(name) == 0) {
      Deliver(font, true);
    } else if (const auto found = os::Inspect(folder_ + "/" + name); !found || !found->isRegularFile) {
      // A link, a folder or a pipe by the font's name is no font, and the font is delivered in its place.
      if (!os::SetAsideObstacle(folder_ + "/" + name)) Deliver(font, true);
    }
  }
  for (const std::string& name : unwanted) {
    // What was set aside is kept for whoever wants to look.
    if (name.find(kSetAsideMark) != std::string::npos) continue;
    std::ignore = os::RemoveFile(folder_ + "/" + name);  // tried again next start
  }
}

void SyncService::OnWish(const std::string& userID, const nimbra::OfferedFont& font, bool wanted) {
  const std::scoped_lock lock(mutex_);
  if (userID != userID_ || !delay_) return;
  deliveries_.push_back({font, wanted, os::UpTime() + *delay_});
  changed_.notify_all();
}

void SyncService::Run() {
  os::SetThreadName("Mirrant");
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    if (deliveries_.empty()) {
      changed_.wait(lock);
    } else if (const Delivery& next = deliveries_.front(); next.due > os::UpTime()) {
      changed_.wait_for(lock, kClockPoll);
    } else {
      Deliver(next.font, next.wanted);
      deliveries_.pop_front();
    }
  }
}

void SyncService::Deliver(const nimbra::OfferedFont& font, bool wanted) const {
  const std::string name = FileNameOf(font);
  if (name.empty()) return;
  const std::string path = folder_ + "/" + name;
  if (!wanted) {
    std::ignore = os::RemoveFile(path);  // a font never delivered is no error; another stays until the next start
    return;
  }
  // Written beside the folder, so that its watchers never see a part of the file or a temporary name.
  const std::string staged = folder_ + "." + os::NewGuid();
  const auto bytes = os::ReadFile(font.file, nimbra::kLargestFontFile);
  if (bytes && !os::WriteFileAtomically(staged, *bytes) && os::Replace(staged, path))
    std::ignore = os::RemoveFile(staged);
}

}  // namespace mirrant
