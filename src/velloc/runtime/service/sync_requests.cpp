#include "runtime/service/sync_requests.h"

#include "catalogue/client_notifier.h"
#include "catalogue/font_manager.h"
#include "catalogue/font_sync.h"
#include "runtime/log.h"
#include "runtime/sync_folders.h"
#include "runtime/task_execution.h"
#include "storage/utils.h"

namespace vl {
namespace {

constexpr std::string_view kLogComponent = kAdapterLogComponent;
constexpr std::chrono::seconds kPatienceForFont(120);
constexpr std::chrono::seconds kPatienceForFamily(480);

VLFontSyncStatus Settled(bool synced) { return synced ? VLFontSyncStatus::kSynced : VLFontSyncStatus::kNotSynced; }

}  // namespace

void SyncRequests::SyncFont(const FontPtr& font, bool sync) {
  if (IsFontInWendleFolders(*font) == sync) return font->SetSyncStatus(Settled(sync), /*updateFamily=*/true);

  AddPendingSync(font, kPatienceForFont);
  VL_LOG(VL_TRACE, "PlexarTechAdapter::SyncFont: scheduling task for syncing font ", font->GetFontName(), " to ",
         sync ? "sync" : "unsync");
  const RequestNumber number = AddUnanswered({.font = font, .sync = sync});
  mLink.GetNimbraTasksManager().SyncFont(
      font->GetNbID(), sync,
      mManager.WhileRunning(std::bind_front(&SyncRequests::HandleSyncFont, this, number, font, sync)));
}

void SyncRequests::SyncFamily(const FontFamilyPtr& family, bool sync) {
  std::vector<std::string> ids;
  for (const FontPtr& font : family->Fonts()) {
    ids.push_back(font->GetNbID());
    AddPendingSync(font, kPatienceForFamily);
  }
  VL_LOG(VL_TRACE, "vl::PlexarTechAdapter::Sync Family: Scheduling task for syncing Family ");
  const RequestNumber number = AddUnanswered({.family = family, .sync = sync});
  mLink.GetNimbraTasksManager().SyncFamily(
      ids, sync, mManager.WhileRunning(std::bind_front(&SyncRequests::HandleSyncFamily, this, number, family, sync)));
}

void SyncRequests::HandleSyncFont(RequestNumber number, const FontPtr& font, bool sync, const Results& results,
                                  TaskErrorPtr error) {
  if (!Failed(error) && !results.empty()) error = results.front().error;
  if (!TakeUnanswered(number)) {
    VL_LOG(VL_INFO, "Sync/Unsync answer for font ", font->GetFontName(), " came after a refresh abandoned it");
  } else if (Failed(error)) {
    VLError failure = ToVLError(error->kind);
    if (failure.code == VLErrorCode::Error_RetryLater) failure.text = error->message;
    // Before the clients are told, who may ask again at once.
    RemovePendingSync(font);
    font->SetSyncStatus(Settled(!sync), /*updateFamily=*/true, std::move(failure));
  } else {
    VL_LOG(VL_INFO, "Sync/Unsync successful for font ", font->GetFontName());
  }
  mLink.GetNimbraTasksManager().SetError(std::move(error));
}

void SyncRequests::HandleSyncFamily(RequestNumber number, const FontFamilyPtr& family, bool sync, const Results&,
                                    const TaskErrorPtr& error) {
  if (!TakeUnanswered(number)) return;
  if (!Failed(error)) {
    VL_LOG(VL_INFO, "Sync/Unsync successful for family ", family->GetFamilyName());
    return;
  }
  const VLError failure =
      ToVLError(error->kind, "Sync Family request for " + family->GetFamilyName() + " received an error");
  mManager.Notifier().SendFontFamilyUpdateCallBack(family, failure);
  for (const FontPtr& font : family->Fonts()) RemovePendingSync(font);
  UndoFamilySync(*family, sync);
  VL_LOG(VL_ERROR, failure.text);
}

auto SyncRequests::AddUnanswered(Unanswered request) -> RequestNumber {
  const std::scoped_lock lock(mUnansweredMutex);
  mUnanswered.emplace(++mLastRequest, std::move(request));
  return mLastRequest;
}

bool SyncRequests::TakeUnanswered(RequestNumber number) {
  const std::scoped_lock lock(mUnansweredMutex);
  return mUnanswered.erase(number) != 0;
}

// As a refused request, but with no error to tell: the service may have acted on it, and then the folders tell.
void SyncRequests::AbandonUnanswered() {
  decltype(mUnanswered) abandoned;
  {
    const std::scoped_lock lock(mUnansweredMutex);
    abandoned.swap(mUnanswered);
  }
  for (const auto& [number, request] : abandoned) {
    VL_LOG(VL_INFO, "Sync/Unsync request abandoned by a refresh for ",
           request.family ? request.family->GetFamilyName() : request.font->GetFontName());
    if (request.family) {
      for (const FontPtr& font : request.family->Fonts()) {
        RemovePendingSync(font);
        if (font->IsWaitingForSync()) font->SettleSyncStatusFromFolders();
      }
      // Counted from its fonts, not put back: their files may have come or gone already.
      request.family->NotifyFontSyncUpdate(VLFontSyncStatus::kNotSynced);
    } else {
      RemovePendingSync(request.font);
      request.font->SettleSyncStatusFromFolders();
    }
  }
}

/// A font that is pending already keeps its deadline.
void SyncRequests::AddPendingSync(const FontPtr& font, std::chrono::seconds patience) {
  const std::int64_t deadline = utils::SecondsSinceEpoch() + patience.count();
  const std::scoped_lock lock(mPendingSyncMutex);
  mPendingSyncs.try_emplace(font, deadline);
  mFirstDeadline = std::min(mFirstDeadline.load(), deadline);
}

void SyncRequests::RemovePendingSync(const FontPtr& font) {
  const std::scoped_lock lock(mPendingSyncMutex);
  mPendingSyncs.erase(font);
}

std::vector<FontPtr> SyncRequests::TakePendingSyncs(const std::string& key) {
  const std::string dotted = key.starts_with('.') ? key : "." + key;
  std::vector<FontPtr> taken;
  const std::scoped_lock lock(mPendingSyncMutex);
  for (auto pending = mPendingSyncs.begin(); pending != mPendingSyncs.end();) {
    if (pending->first->GetKey() == dotted) {
      taken.push_back(pending->first);
      pending = mPendingSyncs.erase(pending);
    } else {
      ++pending;
    }
  }
  return taken;
}

void SyncRequests::ShowPendingInCurrentCatalogue() {
  std::vector<FontPtr> pending;
  {
    const std::scoped_lock lock(mPendingSyncMutex);
    for (const auto& [font, deadline] : mPendingSyncs) pending.push_back(font);
  }
  for (const FontPtr& font : pending) font->PassSyncStatusToCurrentCatalogue();
}

void SyncRequests::ExpirePendingSyncRequests() {
  const std::int64_t now = utils::SecondsSinceEpoch();
  if (now < mFirstDeadline) return;
  for (const FontPtr& font : TakeExpired(now)) {
    if (IsVLBackgroundTerminated()) return;
    font->SettleSyncStatusFromFolders();
  }
}

std::vector<FontPtr> SyncRequests::TakeExpired(std::int64_t now) {
  const std::scoped_lock lock(mPendingSyncMutex);
  std::vector<FontPtr> expired;
  std::int64_t firstDeadline = kNever;
  for (const auto& [font, deadline] : mPendingSyncs) {
    if (deadline <= now) {
      expired.push_back(font);
    } else {
      firstDeadline = std::min(firstDeadline, deadline);
    }
  }
  for (const FontPtr& font : expired) mPendingSyncs.erase(font);
  mFirstDeadline = firstDeadline;
  return expired;
}

}  // namespace vl
