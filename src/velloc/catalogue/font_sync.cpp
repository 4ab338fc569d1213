#include "catalogue/font_sync.h"

#include "catalogue/font_loader.h"
#include "catalogue/font_manager.h"
#include "catalogue/font_repo.h"
#include "runtime/library_status.h"
#include "runtime/log.h"
#include "runtime/service/plexar_tech_adapter.h"
#include "runtime/sync_folders.h"

namespace vl {
namespace {

constexpr std::string_view kLogComponent = "VLFontManager";

void PostSyncRequest(FontManager& manager, std::string_view caller, std::function<void(SyncRequests&)> send,
                     const Task& undo) {
  PlexarTechAdapter* adapter = manager.Adapter();
  if (RefusesRequests(kLogComponent, caller) || !adapter) return undo();
  manager.Post({.mTask = [adapter, send = std::move(send)] { send(adapter->Syncs()); }, .mOnDiscarded = undo});
}

/// A change of the folders answers a sync or an unsync under way. A scan does not: the file of a font on its way out is
/// still there, and that of a font on its way in not yet.
enum class Reading { kChange, kScan };

void UpdateFromFolders(const std::string& key, bool fileExists, Reading reading) {
  VL_LOG(VL_TRACE, "FontManager::UpdateFontSyncStatus of font id: ", key, " to : ", fileExists);
  const FontPtr font = FontRepo::GetInstance()->GetFont(key);
  if (!font) return;
  VLFontSyncStatus status = VLFontSyncStatus::kNotSynced;
  VLError error;
  switch (fileExists ? FindSyncedFile(*font) : SyncedFile::kNone) {
    case SyncedFile::kFont: status = VLFontSyncStatus::kSynced; break;
    case SyncedFile::kNone: break;
    case SyncedFile::kNotTheFont:
      // Whatever the file holds, the font is not there; the file is the sync service's and stays.
      VL_LOG(VL_WARN, "FontManager::UpdateFontSyncStatus: the synced file of ", font->GetNbID(), " is not the font");
      error = CreationFailure(font->GetFontName());
      break;
  }
  if (reading == Reading::kScan) return font->SettleSyncStatus(status, std::move(error));
  font->SetSyncStatus(status, /*updateFamily=*/true, std::move(error));
}

}  // namespace

void SyncFont(FontManager& manager, const FontPtr& font, bool sync) {
  VL_LOG(VL_INFO, "FontManager::SyncFont: ", sync ? "Syncing " : "Unsyncing ", font->GetNbID());
  PostSyncRequest(
      manager, "FontManager::SyncFont", [=](SyncRequests& requests) { requests.SyncFont(font, sync); },
      [=] { font->SettleSyncStatusFromFolders(); });
}

void SyncFamily(FontManager& manager, const FontFamilyPtr& family, bool sync) {
  VL_LOG(VL_INFO, "FontManager::SyncFamily: ", sync ? "Syncing" : "Unsyncing", family->GetFamilyName());
  PostSyncRequest(
      manager, "FontManager::SyncFamily", [=](SyncRequests& requests) { requests.SyncFamily(family, sync); },
      [=] { UndoFamilySync(*family, sync); });
}

void UndoFamilySync(FontFamily& family, bool sync) {
  family.SetSyncStatus(sync ? VLFamilySyncStatus::kNotSynced : VLFamilySyncStatus::kSynced);
  for (const FontPtr& font : family.Fonts()) {
    if (font->IsWaitingForSync()) font->SettleSyncStatusFromFolders();
  }
}

void UpdateFontSyncStatus(const std::string& key, bool fileExists) {
  UpdateFromFolders(key, fileExists, Reading::kChange);
}

void UpdateSyncedFonts() {
  VL_LOG(VL_TRACE, "FontManager::UpdateSyncedFonts: determining user's synced fonts from Nimbra folder.");
  const auto keys = ListWendleFontKeys();
  if (!keys) {
    // A folder that cannot be listed is asked for each font's file in turn.
    for (const FontFamilyPtr& family : FontRepo::GetInstance()->GetFamilies()) {
      for (const FontPtr& font : family->Fonts())
        UpdateFromFolders(font->GetKey(), /*fileExists=*/true, Reading::kScan);
    }
    return;
  }
  for (const std::string& key : *keys) {
    VL_LOG(VL_INFO, "Synced font with nb-id: ", key);
    UpdateFromFolders(key, /*fileExists=*/true, Reading::kScan);
  }
}

}  // namespace vl
