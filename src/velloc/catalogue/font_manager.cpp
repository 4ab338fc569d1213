#include "catalogue/font_manager.h"

#include "catalogue/catalog_store.h"
#include "catalogue/client_notifier.h"
#include "catalogue/families_catalog.h"
#include "catalogue/favorites.h"
#include "catalogue/featured_font_manager.h"
#include "catalogue/font_caches.h"
#include "catalogue/font_downloader.h"
#include "catalogue/font_loader.h"
#include "catalogue/font_lookup.h"
#include "catalogue/font_map_tables.h"
#include "runtime/font_folder_watchers.h"
#include "runtime/initial_cache_update.h"
#include "runtime/library_status.h"
#include "runtime/log.h"
#include "runtime/service/plexar_tech_adapter.h"
#include "runtime/task_execution.h"
#include "storage/fonts_used_tracker.h"
#include "storage/utils.h"

namespace vl {
namespace {

using enum VLStatusCode;

constexpr std::string_view kLogComponent = "VLFontManager";
constexpr std::uint32_t kClientIdBytes = 8;
constexpr std::chrono::seconds kLongestInitialization(300);

Guarded<std::shared_ptr<FontManager>> gFontManager;

PlexarTechAdapterParams AdapterParams(const Configuration& config) {
  const InitParams& params = config.params;
  return {.client = {.useStage = params.stage,
                     .trackingID = params.trackingID,
                     .userID = params.userID,
                     .accessToken = params.accessToken,
                     .proxyUserName = params.proxyUserName,
                     .proxyPassword = params.proxyPassword,
                     .timeoutMs = params.serviceTimeoutMs},
          .schemaVersion = config.SchemaVersion(),
          .locale = config.Locale(),
          .cdnExtra = params.serviceString};
}

void LogParams(const InitParams& params) {
  VL_LOG(VL_TRACE, "FontManager::Init() called!");
  VL_LOG(VL_TEST, "InitParams passed through VLInitialize : trackingID - ", params.trackingID, "\n userID - ",
         params.userID, "\n accessToken - ", Masked(params.accessToken), "\n proxyUserName - ", params.proxyUserName,
         "\n proxyPassword - ", Masked(params.proxyPassword), "\n memCacheSize - ", params.memCacheSize,
         "\n diskCacheSize - ", params.diskCacheSize);
}

}  // namespace

struct FontManager::Pieces {
  explicit Pieces(FontManager& owner) : manager(owner) {}

  FontManager& manager;
  ClientNotifier notifier;
  FeaturedFontManager featured;
  FontLookup lookup{manager};
  FontCaches caches{manager};
  CatalogStore catalogs{manager};
  FamiliesCatalog families{manager};
  FontDownloader downloader{manager};
  FontLoader loader{manager};
  FontFolderWatchers watchers{manager};
};

std::shared_ptr<FontManager> FontManager::GetInstance() {
  return gFontManager.GetOrCreate([] { return std::make_shared<FontManager>(); });
}

std::shared_ptr<FontManager> FontManager::Current() { return gFontManager.Get(); }

void FontManager::DeleteInstance() { gFontManager.Set(nullptr); }

FontManager::FontManager() : mConfig(std::make_shared<Configuration>()), mPieces(std::make_unique<Pieces>(*this)) {}

FontManager::~FontManager() = default;

CatalogStore& FontManager::Catalogs() const { return mPieces->catalogs; }
ClientNotifier& FontManager::Notifier() const { return mPieces->notifier; }
FamiliesCatalog& FontManager::Families() const { return mPieces->families; }
FeaturedFontManager& FontManager::Featured() const { return mPieces->featured; }
FontCaches& FontManager::Caches() const { return mPieces->caches; }
FontDownloader& FontManager::Downloader() const { return mPieces->downloader; }
FontLoader& FontManager::Loader() const { return mPieces->loader; }
FontLookup& FontManager::Lookup() const { return mPieces->lookup; }

std::string FontManager::Init(const InitParams& params) {
  // A second client can join only one that has no tracking identifier.
  if (!Config()->params.trackingID.empty()) return {};

  std::string clientId;
  if (params.statusCallback) {
    clientId = utils::GenerateRandomHexString(kClientIdBytes);
    VL_LOG(VL_TRACE, "Added VlStatus callback for new vlClientId ", clientId);
    Notifier().Register(clientId, params);
  }
  if (!Adapter()) {
    Start(params);
    return clientId;
  }

  VL_LOG(VL_INFO, "FontManager is already initialized. VLStatus: ", VLStatusCodeToString(GetVlStatus()));
  if (IsHealthy()) {
    SetVlStatus(GetVlStatus());  // For the new client to hear.
  } else {
    VL_LOG(VL_INFO, "Re-initializing via Refresh route");
    Restart(params);
  }
  return clientId;
}

bool FontManager::IsHealthy() const {
  switch (GetVlStatus()) {
    case Done_Initialized: return true;
    case Error_Encountered: return !GetFatalError();
    case Working_Initializing:
    case Working_Initialized: return TimeSinceStatusChange() <= kLongestInitialization;
    default: return false;
  }
}

void FontManager::Refresh(std::string accessToken) {
  VL_LOG(VL_TRACE, "FontManager::Refresh Api is called !!");
  // A termination on the event loop stops the loop and leaves the manager.
  if (Adapter() && IsStopping()) return;
  InitParams params = Config()->params;
  if (!params.trackingID.empty() && StatusCallbacks().IsEmpty()) return;
  params.accessToken = std::move(accessToken);
  Restart(params);
}

void FontManager::Restart(const InitParams& params) {
  mReinitializing = true;
  // A requester told of its dropped download may ask again at once, which the emptied loop would refuse.
  Loader().HoldCancellations();
  SafeUpdateLoopRunnerState(MainLoopRunner::State::UpdateInProgress);
  // An aborted catalogue request leaves its lock, which the next one would take for another process's.
  Catalogs().ReleaseJsonLock();
  // The families go with the status, so that a catalogue that was processed for the start before cannot then say
  // that the library is done while it has none.
  SetVlStatusWhen(Uninitialized, [this] { return Families().DropExploreSet(), true; });
  Start(params);
}

// A status callback may terminate the library, so the manager can be shut down after any change of the status.
void FontManager::Start(const InitParams& params) {
  if (mShutDown) return;
  if (auto error = Configure(params)) {
    ReportError(std::move(*error));
    return;
  }
  AttachLoopService(shared_from_this());
  SafeUpdateLoopRunnerState(MainLoopRunner::State::Normal);
  Loader().ReleaseCancellations();
  SetVlStatus(Working_Initializing);

  const auto config = Config();
  if (!mShutDown && !config->folders.EnsureCacheDirsPresent()) {
    VL_LOG(VL_ERROR, "FontManager::Init(): cache directories not present");
    ReportError({VLErrorCode::Error_CacheDirNotPresent, "FontManager::Init : cache directories not present"});
  }
  if (mShutDown) return;
  DeleteStaleFontMapFiles(config->folders.metadata, /*ownAreInUse=*/Lookup().HasTables());
  mPieces->watchers.RegisterSystemFontsUpdateNotification();

  if (params.accessToken.empty()) {
    VL_LOG(VL_ERROR, "FontManager::Init(): Not fetching CDN as access token is empty");
  } else {
    Post({[this] { Adapter()->Cdn().InitCDNDetails(/*forceCatalog=*/false); }});
  }
  StartTracker(*config);
}

/// Answers the error when the cache cannot be created.
std::optional<VLError> FontManager::Configure(InitParams params) {
  VL_LOG(VL_TRACE, "Init: Acquiring FontManager Lock");
  const auto lock = Lock();
  VL_LOG(VL_TRACE, "Init: Acquired FontManager Lock");

  if (params.applicationID.empty()) params.applicationID = params.serviceString;
  SetVlError({});
  Downloader().RewindDisplayFonts(lock);
  Families().DropExploreSet();

  std::vector<std::string> setAside;
  CacheLayout folders(UpdateCacheDirectory(params.userID, setAside), params.cacheModeBits);
  InitLogger(VL_TRACE, folders.root);
  for (const std::string& aside : setAside) utils::LogSetAside(aside);
  LogParams(params);
  const auto config = std::make_shared<const Configuration>(Configuration{std::move(params), std::move(folders)});
  mConfig.Set(config);
  if (auto error = Caches().CreateIfMissing(*config)) return error;

  if (Adapter()) {
    VL_LOG(VL_TRACE, "Init: Updated UpdatePlexarTechAdapterParams");
    Adapter()->UpdatePlexarTechAdapterParams(config->params.userID, config->params.accessToken);
  } else {
    VL_LOG(VL_TRACE, "FontManager::Initialized PlexarTechAdapter!");
    mAdapter.Set(std::make_shared<PlexarTechAdapter>(*this, AdapterParams(*config)));
  }
  VL_LOG(VL_TRACE, "Init: Released FontManager Lock");
  return std::nullopt;
}

void FontManager::StartTracker(const Configuration& config) {
  auto tracker = mTracker.Get();
  // A start in another user's name has moved to that user's folder, and their records must stay apart.
  if (!tracker || tracker->Folder() != config.folders.metadata) {
    if (tracker) tracker->Retire();
    tracker = std::make_shared<FontsUsedTracker>(Adapter()->Link(), config.folders.metadata);
    tracker->FlushUsedFontsFile();
    mTracker.Set(tracker);
  }
  tracker->ScheduleReport(FontsUsedTracker::kFirstReportDelay);
}

void FontManager::Shutdown() {
  mShutDown = true;
  mPieces->watchers.DeRegisterSystemFontsUpdateNotification();
  // Answers start jobs, but a job can no longer ask for an answer.
  if (Adapter()) Adapter()->Terminate();
  WaitForAsyncJobs();

  if (Adapter()) Adapter()->Downloads().AbandonPendingDownloads();
  Catalogs().ReleaseJsonLock();
  DeleteStaleFontMapFiles(Config()->folders.metadata, /*ownAreInUse=*/false);
  Caches().PurgeCacheTask(VLPurgeKind::kMemory, {});
}

bool FontManager::IsStopping() const { return mShutDown || IsVLBackgroundTerminated(); }

void FontManager::Post(VLEvent event) {
  event.mTask = WhileRunning(std::move(event.mTask));
  TaskExecution(std::move(event));
}

void FontManager::StartJob(Task job) { StartAsyncJob(WhileRunning(std::move(job))); }

void FontManager::MarkFontUsed(const std::string& postScriptName, const std::string& documentId,
                               VLFontUseOperation operation) {
  const auto config = Config();
  const auto tracker = mTracker.Get();
  if (!tracker) return;
  tracker->ScheduleReport(FontsUsedTracker::kReportPeriod);

  if (!config->HasMode(cache_mode::kUsedFonts) || operation >= VLFontUseOperation::kClose) return;
  // While a start in another user's name is under way, the tracker can still be the previous user's.
  if (tracker->Folder() != config->folders.metadata) return;
  const FontPtr font = Lookup().GetFontFromUseFontsRepo(postScriptName);
  if (!font) return;
  tracker->MarkFontUsed(font->GetNbID(), operation, {config->params.applicationID, config->params.applicationVersion},
                        documentId);
  if (CacheManager* cache = Caches().UsedFonts()) cache->Touch(font->GetNbID());
}

// Once for each start of the loop, not once for the process: the caches of a second start begin empty, and must learn
// the files already on disk as the first did.
void FontManager::InitialUpdateCache() {
  InitialUpdateCacheUtil(Config()->folders, Caches().CloudFonts(), Caches().UsedFonts());
}

bool FontManager::StartServiceClient() {
  const TaskErrorPtr failure = Adapter()->InitTaskManager();
  if (!FailedBeyondNotModified(failure)) return true;
  VL_LOG_AS("VLEventLoopRunner", VL_ERROR, "PlexarTech initialization received an error: ", failure->kind);
  ReportError(AsFatal(ToVLError(failure->kind, "PlexarTech initialization received an error")));
  return false;
}

bool FontManager::RefreshFavorites() {
  if (!Config()->HasMode(cache_mode::kCloudFonts)) return false;
  GetFavoriteFamilies(*this);
  return true;
}

void FontManager::ExpirePendingSyncRequests() { Adapter()->Syncs().ExpirePendingSyncRequests(); }

void FontManager::AbortAllPendingTasks() { Adapter()->AbortAllPendingTasks(); }

}  // namespace vl
