#include "catalogue/families_catalog.h"

#include <algorithm>

#include "catalogue/client_notifier.h"
#include "catalogue/family_reader.h"
#include "catalogue/featured_font_manager.h"
#include "catalogue/font_caches.h"
#include "catalogue/font_downloader.h"
#include "catalogue/font_loader.h"
#include "catalogue/font_manager.h"
#include "catalogue/font_sync.h"
#include "os/process.h"
#include "runtime/library_status.h"
#include "runtime/log.h"
#include "runtime/service/plexar_tech_adapter.h"

namespace vl {
namespace {

constexpr std::string_view kLogComponent = "VLFontManager";
constexpr std::size_t kFirstDisplayFonts = 15;
/// Room is made for no more, whatever the catalogue claims.
constexpr double kMostReservedFonts = 1'000'000;

/// The number of fonts that the families claim to have, as a hint.
std::size_t StatedFontCount(const plexar::serialize::JsonValue::List& families) {
  using plexar::serialize::JsonView;
  double count = 0;
  for (const auto& family : families) {
    const JsonView view = family.View();
    const JsonView stated = view.GetType() == JsonView::Type::kObject ? view["matched_font_count"] : JsonView();
    if (stated.GetType() == JsonView::Type::kNumber) count += std::clamp(stated.GetNumber(), 0.0, kMostReservedFonts);
  }
  return static_cast<std::size_t>(std::min(count, kMostReservedFonts));
}

}  // namespace

void FamiliesCatalog::StartCatalogParserThread(std::string answer) {
  mParser.Start(
      mManager.WhileRunning([this, answer = std::move(answer)]() mutable { ReceivedAllFamilies(std::move(answer)); }));
}

void FamiliesCatalog::ReceivedAllFamilies(std::string answer) {
  if (mManager.IsStopping()) return;
  os::SetThreadName("Velloc-CatalogParser");
  VL_LOG(VL_TRACE, "FontManager::ReceivedAllFamilies: Begin processing full library json.");

  const Source source = answer.empty() ? Source::kStoredCopy : Source::kService;
  CatalogText catalog = source == Source::kStoredCopy ? ReuseStoredCatalog() : AcceptNewCatalog(std::move(answer));
  if (mManager.IsStopping()) return;
  auto families = catalog.TakeRecords();
  if (!families) {
    RetryOrGiveUp("FontManager::ReceivedAllFamilies: JsonDecode unsuccessful: retry downloading families json.");
  } else if (const auto set = BuildModel(std::move(*families), source)) {
    Publish(set, catalog);
  } else if (mManager.IsStopping()) {
    return;
  }
  VL_LOG(VL_TRACE, "FontManager::ReceivedAllFamilies: End processing full library json.");
}

CatalogText FamiliesCatalog::AcceptNewCatalog(std::string answer) {
  CatalogText catalog = CatalogText::FromAnswer(std::move(answer));
  if (mManager.IsReinitializing() && !mManager.IsStopping()) {
    mManager.Notifier().SendFontSetUpdateCallBack({});
    FontRepo::DeleteInstance();
    mManager.Lookup().Clear();
  }
  return catalog;
}

CatalogText FamiliesCatalog::ReuseStoredCatalog() {
  mManager.Catalogs().ReleaseJsonLock();
  // After a refresh the model that is there serves at once.
  if (const auto repo = FontRepo::GetInstance(); repo->GetFamilyCount() != 0 && mManager.IsReinitializing()) {
    const auto served = FontSet::SortFamilies(repo->GetFamilies(), mManager.Config()->params);
    mExploreSet.Set(served);
    mManager.EndReinitializing();
    if (!HasFailedFatally()) SetDoneWhileServing(served);
  }
  return mManager.Catalogs().ReadStoredCatalog();
}

void FamiliesCatalog::RetryOrGiveUp(std::string_view reason) {
  CatalogStore& store = mManager.Catalogs();
  store.ReleaseJsonLock();
  if (!store.RetryCatalog()) return store.GiveUp("Exception occurred while parsing the families json.");
  VL_LOG(VL_INFO, reason);
  VL_LOG(VL_INFO, "FontManager::ReceivedAllFamilies: Add a new task to get the json again");
}

// The service answers "not modified" to the date of a stored copy, so kept, a copy that lost anything would lose it at
// every start: a copy of which not one family can be read would leave Explore empty for good, and one that lost a
// family would leave it out, and show a family of it that the user activated as inactive. Fetching the whole
// catalogue again once a start mends the copy; a service whose own answer loses entries still serves what it holds.
bool FamiliesCatalog::KeepStoredCopy(const FamilyReader& reader) {
  if (reader.FamiliesRead() == 0) {
    RetryOrGiveUp("FontManager::ReceivedAllFamilies: No family in the stored families json: retry downloading it.");
    return false;
  }
  if (reader.EntriesLeftOut() == 0 || mStoredCopySetAside.exchange(true)) return true;
  CatalogStore& store = mManager.Catalogs();
  store.ReleaseJsonLock();
  if (!store.RetryCatalog(CatalogStore::StoredCopy::kSetAside)) return true;
  VL_LOG(VL_INFO, "FontManager::ReceivedAllFamilies: ", reader.EntriesLeftOut(),
         " families or fonts of the stored families json cannot be read: set it aside and download it again.");
  return false;
}

/// Null when the library terminates meanwhile, and for a stored copy that `KeepStoredCopy` refuses. The service's own
/// answer may hold no family.
std::shared_ptr<FontSet> FamiliesCatalog::BuildModel(plexar::serialize::JsonValue::List families, Source source) {
  const auto config = mManager.Config();
  const auto repo = FontRepo::GetInstance();
  FamilyReader reader(*config, *repo, mManager.Lookup());
  const std::size_t fonts = StatedFontCount(families);
  repo->Reserve(families.size(), fonts);
  mManager.Lookup().Reserve(fonts);
  for (const auto& family : families) {
    if (mManager.IsStopping()) return nullptr;
    reader.CreateFontFamilyFromJson(family.View());
  }
  families.clear();  // The fonts that are read next can have the memory of the text.
  if (source == Source::kStoredCopy && !KeepStoredCopy(reader)) return nullptr;

  auto set = FontSet::SortFamilies(repo->GetFamilies(), config->params);
  for (const FontFamilyPtr& family : set->Families()) {
    if (mManager.IsStopping()) return nullptr;
    PrepareFamily(family, reader);
  }
  return mManager.IsStopping() ? nullptr : set;
}

/// Gives it a display font and its tags, and makes the fonts ready whose files an earlier run has left.
void FamiliesCatalog::PrepareFamily(const FontFamilyPtr& family, const FamilyReader& reader) {
  const std::vector<FontPtr> fonts = family->Fonts();
  if (!family->DisplayFont() && !fonts.empty()) {
    fonts.front()->MarkAsDisplayFont();
    fonts.front()->SetFontFilePath(mManager.Config()->folders.cloudFonts + fonts.front()->GetKey());
    family->SetDisplayFont(fonts.front());
  }
  if (family->GetDefaultLanguage() == VLLanguage::kDefault) family->UpdateClassificationFlags();

  for (const FontPtr& font : fonts) {
    if (mManager.IsStopping()) return;
    if (reader.IsCached(*font) && mManager.Loader().GetFontFromDisk(font, kEveryClient, /*requested=*/false)) {
      VL_LOG(VL_INFO, "font: ", font->GetFontName(), " is available on disk");
    }
  }
  if (!mManager.IsStopping() && family->IsReady()) mManager.Notifier().SendFontFamilyUpdateCallBack(family, {});
}

void FamiliesCatalog::Publish(const std::shared_ptr<FontSet>& set, const CatalogText& catalog) {
  if (!HasFailedFatally()) {
    mManager.Downloader().IncrementalDownloadDisplayFonts(kFirstDisplayFonts);
    SetVlStatus(VLStatusCode::Working_Initialized);
  }
  if (mManager.IsStopping()) return;
  mExploreSet.Set(set);
  mManager.Notifier().SendFontSetUpdateCallBack(VLFontSet(set));
  mManager.EndReinitializing();
  mManager.Featured().InitWithFontRepo(FontRepo::GetInstance());
  if (mManager.IsStopping()) return;
  UpdateSyncedFonts();
  // A sync or an unsync that the service took before the catalogue changed is still under way. The families know
  // their fonts' files first, or one that seems to have none could not go on its way out.
  if (PlexarTechAdapter* adapter = mManager.Adapter()) adapter->Syncs().ShowPendingInCurrentCatalogue();

  CatalogStore& store = mManager.Catalogs();
  store.SaveJsonToDisk(catalog);
  store.ReleaseJsonLock();
  store.SetJsonRetryCount(CatalogStore::kRetries);
  if (CacheManager* cache = mManager.Caches().CloudFonts()) {
    mManager.Caches().ReserveForMetadata(*cache, store.GetCatalogMetadataSize());
  }
  if (!HasFailedFatally() && !mManager.IsStopping()) SetDoneWhileServing(set);
}

// A refresh drops the set together with the status, so the library is told done only while it serves the families.
void FamiliesCatalog::SetDoneWhileServing(const std::shared_ptr<FontSet>& set) {
  SetVlStatusWhen(VLStatusCode::Done_Initialized, [&] { return mExploreSet.Get() == set; });
}

}  // namespace vl
