/*
 * Looks fonts up by PostScript name, either in the loaded catalogue or through a bulk query to the
 * service, and downloads the hits when the mode asks for it. Both ways collect one list of names
 * and fonts and end in Answer, which hands it to the client from an async job. A miss stays in the
 * list with a null font.
 */
#include "catalogue/font_finder.h"

#include "catalogue/font_downloader.h"
#include "catalogue/font_lookup.h"
#include "catalogue/font_manager.h"
#include "catalogue/font_repo.h"
#include "runtime/service/plexar_tech_adapter.h"
#include "runtime/sync_folders.h"

namespace vl {
namespace {

using enum VLFontOperationMode;

constexpr int kBulkFindRetries = 3;

}  // namespace

FontFinder::FontFinder(FontManager& manager, VLFindFontsCallback findCallback, VLFontCallback fontCallback,
                       VLFontOperationMode mode, VLTaskPriority priority)
    : mManager(manager),
      mFindCallback(std::move(findCallback)),
      mFontCallback(std::move(fontCallback)),
      mMode(mode),
      mPriority(priority) {}

void FontFinder::FindFonts(const std::vector<std::string>& names) const {
  VLFindFontsResults results;
  results.reserve(names.size());
  for (const std::string& name : names) results.emplace_back(name, VLFont(FindFont(name)));
  Answer(std::move(results), {});
}

// The exact name wins; the name is tried as an instance of a variable font only after a miss.
FontPtr FontFinder::FindFont(const std::string& name) const {
  FontPtr font = mManager.Lookup().GetFontFromUseFontsRepo(name);
  if (!font) font = mManager.Lookup().GetVariableFont(name);
  if (font && mMode != kFindOnly) {
    font->ResetRetryCount();
    Download(font);
  }
  return font;
}

void FontFinder::BulkFindFonts(const std::vector<std::string>& names) const {
  PlexarTechAdapter* adapter = mManager.Adapter();
  if (!adapter) return;
  const auto config = mManager.Config();
  // `done` binds a copy of this finder, so the callbacks, the mode and the priority outlive the
  // caller's object until the service answers.
  const BulkFindRequest request{.names = names,
                                .locale = config->IsJapanese() ? config->Locale() : "",
                                .retriesLeft = kBulkFindRetries,
                                .done = std::bind_front(&FontFinder::ReceivedBulkFindFonts, *this)};
  mManager.StartJob([adapter, request] { adapter->BulkFindFonts(request); });
}

void FontFinder::ReceivedBulkFindFonts(const std::vector<BulkResult>& results, VLError error) const {
  VLFindFontsResults fonts;
  for (const BulkResult& result : results) {
    fonts.emplace_back(result.postScriptName,
                       VLFont(result.found && !result.fontId.empty() ? AdoptFont(result) : nullptr));
  }
  Answer(std::move(fonts), std::move(error));
}

FontPtr FontFinder::AdoptFont(const BulkResult& result) const {
  FontPtr font = FontRepo::GetInstance()->GetOrAddFont(result.fontId, result.postScriptName, result.fileSize);
  // The names are set after the repository's answer, so a font that it already held takes them
  // too.
  font->Rename(result.familyName, result.styleName);
  // A sync or an unsync under way shows until its own answer comes, whatever the folders hold meanwhile.
  font->StoreSettledSyncStatus(IsFontInWendleFolders(*font) ? VLFontSyncStatus::kSynced : VLFontSyncStatus::kNotSynced);
  // Other modes start no download here, whereas FindFont starts one in every mode but kFindOnly.
  if (mMode == kFetch || mMode == kDownload) Download(font);
  return font;
}

void FontFinder::Download(const FontPtr& font) const {
  mManager.Downloader().ScheduleFontDownloadTask(
      {.font = font, .callbacks = {mFontCallback}, .priority = mPriority, .forceDownload = mMode == kDownload});
}

void FontFinder::Answer(VLFindFontsResults results, VLError error) const {
  if (!mFindCallback) return;
  // The job moves its captures into the callback, hence `mutable`; a second run would pass on
  // emptied results.
  StartAsyncJob([callback = mFindCallback, results = std::move(results), error = std::move(error)]() mutable {
    callback(std::move(results), std::move(error));
  });
}

}  // namespace vl
