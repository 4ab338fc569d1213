/*
 * Creates the cache that the configured mode asks for, purges the existing caches, and turns what
 * the cache managers report into font changes and client notices. CreateIfMissing fills one slot
 * per mode, and a later start with another folder replaces the cache in it. Callers get raw
 * pointers to the caches, so a replaced cache is kept, not freed. PurgeCache hands its work to the
 * event loop. The listener methods find a font by its key in the font repository, and a key that
 * no font has is ignored.
 */
#include "catalogue/font_caches.h"

#include "catalogue/client_notifier.h"
#include "catalogue/font_manager.h"
#include "catalogue/font_repo.h"
#include "runtime/async_jobs.h"
#include "runtime/log.h"

namespace vl {
namespace {

constexpr std::string_view kLogComponent = "VLFontManager";
// Used when the configured memory size is 0; any other size is taken as it is, without an upper
// limit here.
constexpr std::uint64_t kDefaultMemoryCapacity = 200'000'000;
// Both the default for a configured size of 0 and the ceiling: 3'000'000'000 becomes
// 1'000'000'000, while 500'000'000 stays.
constexpr std::uint64_t kLargestDiskCapacity = 1'000'000'000;
constexpr std::size_t kMaximumFonts = 2000;
constexpr std::uint64_t kMetadataShare = 20;  // A twentieth of the disk capacity.

const char* CacheNameForLog(const Configuration& config) {
  if (config.HasMode(cache_mode::kCloudFonts)) return "cache-manager!";
  if (config.HasMode(cache_mode::kBrowsedFonts)) return "used Disk-Cache for Browse Genre Fonts!";
  return "used Fonts cache-manager!";
}

/// Answers a purge once: with its outcome, or, when the loop drops it before it ran, at a refresh or the termination,
/// with a failure to try again later.
class PurgeAnswer {
 public:
  // Copying is deleted because a second object would give a second answer from its own destructor.
  explicit PurgeAnswer(VLPurgeCacheCallback callback) : mCallback(std::move(callback)) {}
  ~PurgeAnswer() {
    // A destructor must not let an exception out, as that would terminate the process, and the
    // client's callback may throw. After an ordinary answer the callback is already gone and this
    // does nothing.
    RunAndIgnoreFailure([this] {
      Give(false, {.code = VLErrorCode::Error_RetryLater, .text = "FontManager::PurgeCache: dropped before it ran"});
    });
  }
  PurgeAnswer(const PurgeAnswer&) = delete;
  PurgeAnswer& operator=(const PurgeAnswer&) = delete;

  void Give(bool success, const VLError& error) {
    // The callback is taken out before it is called, so a second call, including the destructor's,
    // finds it empty.
    if (const VLPurgeCacheCallback callback = std::exchange(mCallback, {})) callback(nullptr, success, error);
  }

 private:
  VLPurgeCacheCallback mCallback;
};

}  // namespace

// The handler covers the whole body, so memory that runs out anywhere in Create comes back as a
// fatal error value; exceptions of other kinds pass through to the caller. A new cache is fully
// built before it enters its slot, so after a failure the slot still holds what it had.
std::optional<VLError> FontCaches::CreateIfMissing(const Configuration& config) try {
  Create(config);
  return std::nullopt;
} catch (const std::bad_alloc&) {
  const std::string complaint = "FontManager::Init(): Unable to allocate memory for ";
  const bool cloudFonts = config.HasMode(cache_mode::kCloudFonts);
  VL_LOG(VL_ERROR, complaint, CacheNameForLog(config));
  return VLError{.code = VLErrorCode::Error_MemAllocationFailed,
                 .text = complaint + (cloudFonts ? "cache-manager!" : "Used Fonts cache-manager!"),
                 .fatal = true};
}

void FontCaches::Create(const Configuration& config) {
  const std::scoped_lock lock(mCreateMutex);
  const InitParams& params = config.params;
  const std::uint64_t diskCapacity =
      params.diskCacheSize == 0 ? kLargestDiskCapacity : std::min(params.diskCacheSize, kLargestDiskCapacity);
  const auto makeCache = [&](CacheManager::Kind kind, const std::string& folder) {
    // CacheListener is a private base, so the conversion has to be made here, where it is
    // accessible; make_shared could not do it.
    return std::make_shared<CacheManager>(
        CacheManager::Settings{.kind = kind,
                               .memoryCapacity = params.memCacheSize ? params.memCacheSize : kDefaultMemoryCapacity,
                               .diskCapacity = diskCapacity,
                               .maximumFonts = kMaximumFonts,
                               .cacheFolder = config.folders.root,
                               .fontsFolder = folder},
        static_cast<CacheListener&>(*this));
  };

  // A start in another user's name moves to that user's folder, where the fonts of the previous one must not go.
  const auto isIn = [](const auto& cache, const std::string& folder) { return cache && cache->Folder() == folder; };
  // One call creates at most one cache: the first mode that matches wins, in the order cloud,
  // browsed, used. Only the folder is compared, so new size settings do not reach a cache whose
  // folder is unchanged.
  if (config.HasMode(cache_mode::kCloudFonts)) {
    if (isIn(mCloudFonts.Get(), config.folders.cloudFonts)) return;
    // Set before the cache is published, so that whoever finds the new cache also finds its share.
    // A disk capacity of 1'000'000'000 gives 50'000'000 bytes.
    mReservedMetadataBytes = diskCapacity / kMetadataShare;
    Replace(mCloudFonts, makeCache(CacheManager::Kind::kCloudFonts, config.folders.cloudFonts));
  } else if (config.HasMode(cache_mode::kBrowsedFonts)) {
    if (isIn(mBrowsedFonts.Get(), config.folders.browsedFonts)) return;
    // Unlike the other two, this cache is not handed this object, so its removals do not reach the
    // listener methods below.
    Replace(mBrowsedFonts,
            std::make_shared<DiskCache>(diskCapacity, config.folders.browsedFonts, kMaximumFonts, nullptr));
  } else if (config.HasMode(cache_mode::kUsedFonts) && !isIn(mUsedFonts.Get(), config.folders.activatedFonts)) {
    Replace(mUsedFonts, makeCache(CacheManager::Kind::kUsedFonts, config.folders.activatedFonts));
  }
}

template <class Cache>
void FontCaches::Replace(Guarded<std::shared_ptr<Cache>>& slot, std::shared_ptr<Cache> cache) {
  // Room is made before the slot changes. If push_back had to allocate and failed afterwards, the
  // replaced cache could be destroyed while other threads still use their raw pointers to it.
  mReplaced.reserve(mReplaced.size() + 1);
  if (auto replaced = slot.Set(std::move(cache))) mReplaced.push_back(std::move(replaced));
}

CacheManager* FontCaches::InUse() const {
  // Compares all the mode bits, not one flag: with any bit besides the used-fonts mode the answer
  // is the cloud cache, which may be null.
  return mManager.Config()->params.cacheModeBits == cache_mode::kUsedFonts ? UsedFonts() : CloudFonts();
}

void FontCaches::ReserveForMetadata(CacheManager& cache, std::uint64_t bytes) {
  // An unknown or empty size leaves the reserve as it was.
  if (bytes == 0) return;
  // The cache gets the difference between the old reserve and the new one. From 50'000'000 to
  // 30'000'000 it gains 20'000'000; from there to 35'000'000 the unsigned subtraction wraps and
  // the cast turns it into -5'000'000. The atomic exchange lets each caller start from the value
  // that the one before it left.
  cache.AdaptCapacity(0, static_cast<std::int64_t>(mReservedMetadataBytes.exchange(bytes) - bytes));
}

void FontCaches::PurgeCache(VLPurgeKind kind, VLPurgeCacheCallback callback) {
  VL_LOG(VL_TRACE, "FontManager::PurgeCache called.");
  if (!callback) return mManager.Post({[this, kind] { PurgeCacheTask(kind, {}); }});
  // The event may die unrun, and with it the answer, which then tells the caller.
  const auto answer = std::make_shared<PurgeAnswer>(std::move(callback));
  // The event's copies share one answer, whose destructor runs when the last of them goes. The
  // comma expression supplies the result that the callback type wants.
  mManager.Post({[this, kind, answer] {
    PurgeCacheTask(kind,
                   [answer](void*, bool success, const VLError& error) { return answer->Give(success, error), true; });
  }});
}

void FontCaches::PurgeCacheTask(VLPurgeKind kind, const VLPurgeCacheCallback& callback) {
  // Stays true when there is no cache, so purging nothing counts as a success.
  bool success = true;
  if (CacheManager* cache = UsedFonts()) success &= cache->Clear(kind);
  if (CacheManager* cache = CloudFonts()) success &= cache->Clear(kind);
  if (const auto cache = mBrowsedFonts.Get()) success = cache->Clear(/*removePinned=*/false);
  if (!callback) return;
  const VLError failure{.code = VLErrorCode::Error_Unknown,
                        .text = "FontManager::PurgeCacheTask: Unable to purge the cache!",
                        .fatal = true};
  callback(nullptr, success, success ? VLError() : failure);
}

void FontCaches::OnFontRemoved(const std::string& key) {
  const FontPtr font = FontRepo::GetInstance()->GetFont(key);
  if (!font) return;
  // Cleared before the notice, so a client that looks at the font from its callback finds the
  // change already made.
  font->SetValid(false);
  mManager.Notifier().SendFontStyleUpdateCallBack({}, font, {.text = "Font removed:" + font->GetFontName()},
                                                  VLFontDictStatus::kRemoved);
}

void FontCaches::OnFileDeleted(const std::string& key) {
  // The key is copied because the reference may be dead when the event runs. The font is looked up
  // only then, so after a catalogue change the news concerns the current font, or is dropped if
  // there is none.
  const auto sendDeletionCallback = [this, key] {
    const FontPtr font = FontRepo::GetInstance()->GetFont(key);
    if (!font) return;
    VL_LOG_AS("DiskCache", VL_TRACE, "Sending DeletionCallback for fontId : ", key);
    // The path must not outlive the file. The recorded size stays and serves the message below,
    // and the validity is not touched.
    font->SetFontFilePath({});
    const VLError news{.text = "File deleted from DiskCache of size : " + std::to_string(font->GetFontFileSize())};
    mManager.Notifier().SendFontStyleUpdateCallBack({}, font, news, VLFontDictStatus::kRemoved);
  };
  mManager.Post({sendDeletionCallback, VLTaskPriority::kHigh});
}

void FontCaches::OnNoRoomInMemory(const std::string& key) {
  const FontPtr font = FontRepo::GetInstance()->GetFont(key);
  if (!font) return;
  // Reported as failed, not removed, and the file path stays: the shortage concerns memory, not
  // the file on disk. This runs directly on the caller's thread, without an event.
  const VLError news{.text = "Not enough space in MemCache for size : " + std::to_string(font->GetFontFileSize())};
  mManager.Notifier().SendFontStyleUpdateCallBack({}, font, news, VLFontDictStatus::kFailed);
  font->SetValid(false);
}

}  // namespace vl
