// The manager's life, and what the library reports to it.

#include "activation_mgr.h"

#include "folvane/cloud/seeds.h"
#include "folvane/object/observer.h"
#include "folvane/object/session.h"
#include "nimbra/task_manager.h"
#include "zut/font_engine.h"

namespace {

using Manager = CloudFontActivationMgr;

// Guards only the pointer below; the manager's own data have locks of their own.
std::mutex instanceLock;
std::shared_ptr<Manager> instance;

// The copy keeps the manager alive while the caller uses it, even if `DestroyInstance` runs at the
// same time.
std::shared_ptr<Manager> Existing() {
  const std::scoped_lock lock(instanceLock);
  return instance;
}

/// The retry is taken first, because the refresh can report its own failure before it returns.
void RefreshTokenIfAllowed(std::atomic<int>& retries) {
  int left = retries;
  // A failed exchange reloads `left`, so the loop needs no body. If two threads both read 3, one
  // stores 2, the other reloads 2 and stores 1, and both refresh. At 0 nobody does.
  while (left > 0 && !retries.compare_exchange_weak(left, left - 1)) {
  }
  if (left > 0) vl::VLRefresh(plexar::nimbra::NBDTaskManager::GetInstance()->GetAccessToken());
}

}  // namespace

std::shared_ptr<Manager> CloudFontActivationMgr::GetInstance() {
  const std::scoped_lock lock(instanceLock);
  if (!instance) instance = std::make_shared<Manager>();
  return instance;
}

std::shared_ptr<Manager> CloudFontActivationMgr::Listening() {
  const auto manager = Existing();
  return manager && !manager->shuttingDown ? manager : nullptr;
}

void CloudFontActivationMgr::DestroyInstance() {
  // The pointer is taken out under the lock, but the rest runs without it, so callbacks that ask
  // for the instance are not held up. A second call finds null and returns.
  const auto manager = [] {
    const std::scoped_lock lock(instanceLock);
    return std::exchange(instance, nullptr);
  }();
  if (!manager) return;
  manager->shuttingDown = true;

  // These belong to the user-interface thread, and another may be the last to hold the manager.
  manager->drainTimer_.Stop();
  manager->fontDictCache_.clear();
  manager->fontDictCacheOrder_.clear();
}

std::int32_t CloudFontActivationMgr::GetFontSetSeed() {
  const auto manager = Existing();
  return manager ? manager->fontSetSeed_.load() : kNoSeed;
}

std::int32_t CloudFontActivationMgr::GetFamilySeed() {
  const auto manager = Existing();
  return manager ? manager->familySeed_.load() : kNoSeed;
}

std::int32_t CloudFontActivationMgr::GetFontSeed() {
  const auto manager = Existing();
  return manager ? manager->fontSeed_.load() : kNoSeed;
}

bool CloudFontActivationMgr::FontSetCallback(void*, const vl::VLFontSet&) {
  if (const auto manager = Listening()) manager->OnFontSetChanged();
  return true;
}

bool CloudFontActivationMgr::FamilyCallback(void*, int, const vl::VLFontFamily& family, const vl::VLError&) {
  if (const auto manager = Listening()) manager->OnFamilyChanged(family);
  return true;
}

bool CloudFontActivationMgr::FontCallback(void*, int, const vl::VLFont& font, const vl::VLError& error,
                                          const vl::VLFontDictStatus&) {
  const auto manager = Listening();
  if (!manager) return true;
  if (error.code == vl::VLErrorCode::Error_AuthTokenInvalid) RefreshTokenIfAllowed(manager->fontCallbackRetries_);
  // Only a success refills the count, so a run of invalid tokens gets three refreshes at most.
  // Other errors neither use up a retry nor restore one.
  if (error.code == vl::VLErrorCode::Error_None) manager->fontCallbackRetries_ = kTokenRefreshes;
  manager->OnFontChanged(font);
  return true;
}

// The result is true only for `Done_Initialized`, whether or not a manager is listening, whereas
// the other callbacks return true in every case.
bool CloudFontActivationMgr::StatusCallback(void*, const vl::VLStatusCode& status, const vl::VLError& error) {
  const bool isDone = status == vl::VLStatusCode::Done_Initialized;
  const auto manager = Listening();
  if (!manager) return isDone;
  // What the user is told of the client follows its status, which changes on the library's threads.
  RunLater([] {
    // Looked up when the task runs, since the session may be gone by then.
    if (IKvUnknown* const session = GetExecutionContextSession())
      Broadcast(session, kCloudClientStatusChangedMsg, IVellocFontSeedMgr::kIID);
  });
  // A refresh cannot make room on a full disk: each would start well and fail again at once, for ever.
  if (status == vl::VLStatusCode::Error_Encountered && error.fatal &&
      error.code != vl::VLErrorCode::Error_DiskWriteFailed)
    RefreshTokenIfAllowed(manager->statusCallbackRetries_);
  if (isDone) manager->statusCallbackRetries_ = kTokenRefreshes;
  return isDone;
}

void CloudFontActivationMgr::OnFontSetChanged() {
  // The first report turns -1 into 0, and that opens `OnFamilyChanged` and `OnFontChanged`, which
  // store nothing while the count is `kNoSeed`. It must therefore precede the loop below.
  ++fontSetSeed_;
  const vl::VLFontSet explore = vl::VLGetExploreFonts();
  const std::uint64_t families = explore.GetNumFontFamilies();
  // Returns before the swap, so an empty set does not replace the one that was last walked.
  if (families == 0) return;

  vl::VLFontSet previous = explore;
  {
    const std::scoped_lock lock(primedSetLock_);
    // Afterwards `previous` holds the set that was walked last. If two threads report the same new
    // set, only the first sees a difference and walks it. The comparison, and the release of the
    // old set, happen outside the lock.
    std::swap(previous, primedSet_);
  }
  if (previous == explore) return;

  records_.EmptyFontRecords();
  for (std::uint64_t i = 0; i < families && !shuttingDown; ++i) {
    const vl::VLFontFamily family = explore.GetNthFontFamily(i);
    OnFamilyChanged(family);
    // Only the display font of each family is handled here; the records of the others are filled
    // when the library reports those fonts.
    OnFontChanged(family.GetDisplayFont());
  }
}

void CloudFontActivationMgr::OnFamilyChanged(const vl::VLFontFamily& family) {
  if (fontSetSeed_ == kNoSeed) return;
  FamilyRecord record{family.GetDisplayFont().GetFontName(), family};
  for (const vl::VLFont& font : FontsOf(family)) record.fontNames.push_back(font.GetFontName());
  // Stored under the family's name, but with the display font's name inside, which
  // `DisplayFontNameOr` returns.
  if (!shuttingDown) records_.StoreFamily(family.GetFamilyName(), std::move(record));

  // Only now: whoever sees the new count must find the record.
  ++familySeed_;
}

void CloudFontActivationMgr::OnFontChanged(const vl::VLFont& font) {
  // Before the first font set there are no records to fill. Only a font found by `FindFonts` is
  // refreshed, under its PostScript name, so that a waiting job sees its new status.
  if (fontSetSeed_ == kNoSeed) {
    const std::string name = font.GetPostScriptName();
    const std::scoped_lock lock(foundFontsLock_);
    if (const auto found = foundFonts_.find(name); found != foundFonts_.end()) found->second.font = font;
    return;
  }

  // Counted here for the change of status, which matters even without a dictionary, and again once
  // the record is stored, so that a reader who looked in between looks again. A font with an
  // engine name thus moves the count by two, one without by one.
  ++fontSeed_;
  SVBaseRef dictionary = font.GetSharvelFontDict();
  std::string engineName = SVFontDictGetFontName(dictionary);
  if (engineName.empty()) return;
  records_.StoreFont(font.GetFontName(), {std::move(engineName), font, std::move(dictionary)});
  ++fontSeed_;
}
