// Activating and deactivating: from a row of the font menu, and for the fonts that a document lacks.

#include "folvane/cloud/activation.h"

#include <algorithm>
#include <condition_variable>
#include <future>

#include "activation_mgr.h"
#include "folvane/object/scoped.h"
#include "folvane/text/selection.h"

namespace {

using FamilyStatus = vl::VLFamilySyncStatus;
using FontStatus = vl::VLFontSyncStatus;

// 100 << 20 is 104,857,600 bytes. The shift is done in `int` before it is widened, so a limit of
// 2048 << 20 or more would need a 64-bit literal.
constexpr std::uint64_t kLargeDownloadBytes = 100 << 20;
constexpr std::chrono::milliseconds kActivationPoll(50);
constexpr std::chrono::seconds kBulkFindWait(30);
// Kept apart from 0, which means that the family is known and has nothing left to sync.
constexpr std::int32_t kUnknownCount = -1;

// Every status but `kSynced` counts, including a sync in progress: of four fonts with one synced
// and one syncing, it counts three. A family without fonts gives 0.
std::int32_t CountUnsynced(const vl::VLFontFamily& family) {
  return static_cast<std::int32_t>(std::ranges::count_if(
      FontsOf(family), [](const vl::VLFont& font) { return font.GetSyncStatus() != FontStatus::kSynced; }));
}

void RequestSync(vl::VLFont font) { font.Sync(/*request=*/true, /*updateFamily=*/true); }

void ToggleSync(vl::VLFont font) {
  const FontStatus status = font.GetSyncStatus();
  // A font that is still syncing counts as switched on, so toggling it again withdraws the request
  // instead of repeating it.
  if (status == FontStatus::kSynced || status == FontStatus::kSyncing) return font.UnSync(/*request=*/true);
  RequestSync(font);
}

}  // namespace

FamilyStatus CloudFontActivationMgr::GetFamilyStatus(Name familyName) const {
  return records_.Family(BlankColon(familyName)).GetSyncStatus();
}

// The records are asked first, with the colon blanked. The found fonts are searched by the
// unchanged name, because they are keyed by the names in the library's answer. A name in neither
// place reports `kNotSynced`.
FontStatus CloudFontActivationMgr::GetFontStatus(Name name) const {
  if (const vl::VLFont font = records_.Font(BlankColon(name)); !font.IsEmpty()) return font.GetSyncStatus();
  const auto found = FindFound(name);
  return found ? found->font.GetSyncStatus() : FontStatus::kNotSynced;
}

// The number comes from `FamilyStatus` when `isFamily` is set and from `FontStatus` otherwise, so
// a caller must interpret it by the flag that it passed.
std::int32_t CloudFontActivationMgr::GetNameSyncStatus(Name name, bool isFamily, bool* inTransition) const {
  if (!isFamily) return static_cast<std::int32_t>(records_.FontInFamily(BlankColon(name)).GetSyncStatus());

  const vl::VLFontFamily named = records_.Family(BlankColon(name));
  if (named.IsEmpty()) return static_cast<std::int32_t>(records_.FamilyOf(name).GetSyncStatus());
  const FamilyStatus status = named.GetSyncStatus();
  if (inTransition && (status == FamilyStatus::kSyncing || status == FamilyStatus::kUnsyncing)) *inTransition = true;
  return static_cast<std::int32_t>(status);
}

bool CloudFontActivationMgr::IsFamilyFullySynced(Name familyName) const {
  const auto record = records_.FindFamily(BlankColon(familyName));
  // An unknown family is not fully synced, though a known one without fonts is, because its count
  // is 0.
  return record && CountUnsynced(record->family) == 0;
}

std::int32_t CloudFontActivationMgr::GetSyncFontCount(Name name, bool isFamily) const {
  // A known font gives 1 whether or not it is synced, unlike a family, where only the unsynced
  // fonts count. A font is known as soon as its family is stored, even before its own record is
  // filled.
  if (!isFamily) return records_.HasFont(BlankColon(name)) ? 1 : kUnknownCount;
  const vl::VLFontFamily family = records_.FamilyOf(BlankColon(name));
  return family.IsEmpty() ? kUnknownCount : CountUnsynced(family);
}

void CloudFontActivationMgr::SyncOrUnsync(Name name, bool isFamily) const {
  if (name.empty()) return;
  if (isFamily) return SyncOrUnsyncFamily(BlankColon(name));
  SyncOrUnsyncFont(BlankColon(name));
}

void CloudFontActivationMgr::SyncOrUnsyncFamily(Name fontName) const {
  vl::VLFontFamily family = records_.FamilyOf(fontName);
  if (family.IsEmpty()) return;
  // Only `kSynced` leads to unsyncing. Any other status asks for a sync, even one in transition,
  // which differs from `ToggleSync`. The status is read once, so the logged event and the request
  // agree.
  const bool isSynced = family.GetSyncStatus() == FamilyStatus::kSynced;
  IVellocUtils::Get()->LogAnalytics(isSynced ? "ExploreTabFamilyUnsync" : "ExploreTabFamilySync",
                                    std::to_string(CountUnsynced(family)));
  if (isSynced) return family.UnSync(/*request=*/true);
  family.Sync(/*request=*/true);
}

void CloudFontActivationMgr::SyncOrUnsyncFont(Name fontName) const {
  // A font with a known family is toggled through that family's own list of fonts. The rest of the
  // method serves fonts that have a record but no family.
  if (!records_.FamilyNameOf(fontName).empty()) return ToggleSync(records_.FontInFamily(fontName));

  const auto record = records_.FindFont(fontName);
  if (!record) return;
  // A record without an engine name counts as a font that the host has. This affects only the
  // logged event; `ToggleSync` takes the direction from the font's status.
  const bool hostHasIt = record->engineName.empty() || HostHasFont(record->engineName);
  IVellocUtils::Get()->LogAnalytics(hostHasIt ? "ExploreTabFontUnsync" : "ExploreTabFontSync", "1");
  ToggleSync(record->font);
}

// Returns a copy, so the lock is free again before the caller talks to the library about the font.
auto CloudFontActivationMgr::FindFound(Name name) const -> std::optional<FoundFont> {
  const std::scoped_lock lock(foundFontsLock_);
  const auto found = foundFonts_.find(name);
  return found == foundFonts_.end() ? std::nullopt : std::optional(found->second);
}

// Each request has a promise of its own, so the late answer to an earlier one cannot end this wait. Only the callback
// holds it, so the wait also ends when the library drops the request.
bool CloudFontActivationMgr::FindFonts(const Names& names) {
  auto answered = std::make_shared<std::promise<void>>();
  const std::future<void> bulkFindDone = answered->get_future();
  // The promise is moved in, not copied: a pointer left in this function would keep it alive
  // during the wait, and a dropped request would then cost the full 30 seconds.
  auto onResult = [weak = weak_from_this(), answered = std::move(answered)](vl::VLFindFontsResults&& results,
                                                                            vl::VLError&& error) {
    // The fonts are stored before the promise is fulfilled, so they are in `foundFonts_` when the
    // waiting thread goes on. The weak pointer keeps a pending request from prolonging the
    // manager's life.
    if (const auto self = weak.lock(); self && !self->shuttingDown) self->BulkFindResult(results, error);
    answered->set_value();
  };
  if (!vl::VLFindFonts(names, std::move(onResult), {}, vl::VLFontOperationMode::kFindOnly, vl::VLTaskPriority::kHigh))
    return false;
  // The outcome of the wait is not examined, so true means only that the request was accepted. An
  // answer after the time limit is still stored by the callback.
  bulkFindDone.wait_for(kBulkFindWait);
  return true;
}

void CloudFontActivationMgr::BulkFindResult(const vl::VLFindFontsResults& results, const vl::VLError& error) {
  bulkFindError = error.code;
  for (const auto& [name, font] : results) {
    if (font.IsEmpty()) continue;
    const FoundFont found{font, font.GetFontFileSize()};
    const std::scoped_lock lock(foundFontsLock_);
    // An entry that exists already is kept, because replacing it would reset `jobStarted` and
    // allow a second job for a font that is being waited for.
    foundFonts_.try_emplace(name, found);
  }
}

bool CloudFontActivationMgr::ActivateFonts(const Names& names, bool resync) {
  const Ref modeData = Query<IFontActivationMode>(QueryActiveStory());
  if (stopFlag || !modeData) return false;
  // A resync repeats the request for every found name, whatever its status, and starts no jobs:
  // those already polling will notice the success.
  if (resync) {
    for (const std::string& name : names) {
      if (const auto found = FindFound(name)) RequestSync(found->font);
    }
    return true;
  }

  const FontActivationMode mode = modeData->Get();
  if (mode != FontActivationMode::kSilent) ConfirmLargeDownload(names);
  if (mode == FontActivationMode::kOff) return false;

  for (const std::string& name : names) {
    const auto found = FindFound(name);
    if (!found || GetFontStatus(name) != FontStatus::kNotSynced) continue;
    RequestSync(found->font);
    // A name that is requested again while its job is waiting gets another sync request but no
    // second job.
    if (MarkJobStarted(name)) SubmitActivationJob(name, found->font);
  }
  return true;
}

void CloudFontActivationMgr::ConfirmLargeDownload(const Names& names) {
  const Ref warning = QuerySessionPreferences<ILargeDownloadWarning>();
  if (!warning || !warning->IsOn() || largeDownloadDialogOpen_) return;

  std::uint64_t bytes = 0;
  for (const std::string& name : names) {
    // Names that were not found add nothing. Two found fonts of 60 MiB each make 120 MiB and bring
    // up the warning, while exactly 100 MiB does not.
    if (const auto found = FindFound(name); found && !found->font.IsEmpty()) bytes += found->fileSize;
  }
  if (bytes <= kLargeDownloadBytes) return;
  // While the warning is showing, a nested call returns at the top instead of opening a second
  // one.
  const auto open = ScopedValue(largeDownloadDialogOpen_, true);
  warning->Show();
}

/// False when it was marked already.
bool CloudFontActivationMgr::MarkJobStarted(Name name) {
  const std::scoped_lock lock(foundFontsLock_);
  const auto found = foundFonts_.find(name);
  // `std::exchange` yields the old mark: the first call reads false and returns true, the next
  // reads true and returns false. Reading and setting under one lock lets only one caller win.
  return found != foundFonts_.end() && !std::exchange(found->second.jobStarted, true);
}

void CloudFontActivationMgr::SubmitActivationJob(Name name, const vl::VLFont& font) {
  const Ref tasks = QuerySession<IAsyncWork>();
  if (!tasks) return;
  const std::string fontName = font.GetFontName();
  // Both of the job's functions hold the manager, so it lives until they are done, even if
  // `DestroyInstance` runs meanwhile.
  const auto self = shared_from_this();
  tasks->Submit(
      {.name = "Activating Font"_key, .documentName = fontName.empty() ? name : fontName, .isCancellable = false},
      [self, name](const std::stop_token& interruption) { self->WaitForActivation(name, interruption); },
      [self, name] { self->OnActivationJobDone(name); });
}

/// On the job's thread. It polls on after a failed request, because a reconnect repeats that.
void CloudFontActivationMgr::WaitForActivation(Name name, const std::stop_token& interruption) const {
  // Nobody shares or notifies these locals. They only provide a sleep that a stop request can cut
  // short: the predicate is always false, so each wait otherwise lasts the full 50 ms.
  std::mutex mutex;
  std::condition_variable_any interrupted;
  std::unique_lock lock(mutex);
  while (!shuttingDown && !stopFlag && !interruption.stop_requested() && GetFontStatus(name) != FontStatus::kSynced)
    interrupted.wait_for(lock, interruption, kActivationPoll, [] { return false; });
}

void CloudFontActivationMgr::OnActivationJobDone(Name name) {
  const std::scoped_lock lock(foundFontsLock_);
  // Removed however the wait ended, so `IsActivationPending` turns false even after an
  // interruption. Activating the name again then needs a new `FindFonts`.
  foundFonts_.erase(name);
}
