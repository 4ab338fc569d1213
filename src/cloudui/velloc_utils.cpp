// The bridge: the one way from the host and the font menus to the cloud fonts.

#include <algorithm>
#include <array>

#include "activation_mgr.h"
#include "folvane/cloud/activation.h"
#include "folvane/cloud/network.h"
#include "folvane/cloud/seeds.h"
#include "folvane/fontmenu/find_list.h"
#include "folvane/fonts/font_mgr.h"
#include "folvane/object/locale.h"
#include "folvane/object/scoped.h"
#include "folvane/text/selection.h"
#include "fontmenu/browsing_prefs.h"
#include "os/process.h"
#include "plugin/factory.h"
#include "zut/font_engine.h"

namespace {

using Manager = CloudFontActivationMgr;
using enum vl::VLErrorCode;

constexpr std::chrono::seconds kFirstNotificationDelay(3);
constexpr std::chrono::milliseconds kDrainMargin(50);
constexpr std::size_t kBulkFindBatch = 30;

bool IsStartGateOpen() {
  const Ref prefs = QuerySessionPreferences<IVisualFontBrowsingPrefs>();
  return prefs && prefs->GetCloudFontsEnabled();
}

std::string GetCacheFolder() { return os::CacheFolder() + "/VellocCache/"; }

// The language is Japanese only if the preference is on and the locale is CJK. keepOtherLanguages
// follows the preference alone, so with the preference on in an English locale the client runs in
// the default language but keeps the others.
vl::InitParams BuildClientInitRecord(const ClientStartRecord& start) {
  const Ref prefs = QuerySessionPreferences<IVisualFontBrowsingPrefs>();
  const bool japaneseFonts = prefs && prefs->GetJapaneseFontsEnabled();
  return {.trackingID = start.trackingID,
          .userID = start.userID,
          .accessToken = start.accessToken,
          .proxyUserName = start.proxyUserName,
          .proxyPassword = start.proxyPassword,
          .stage = os::GetEnvironment("NIMBRA_STAGE").has_value(),
          .cacheFolder = GetCacheFolder(),
          .fontSetCallback = Manager::FontSetCallback,
          .familyCallback = Manager::FamilyCallback,
          .fontCallback = Manager::FontCallback,
          .statusCallback = Manager::StatusCallback,
          .language = japaneseFonts && WLocaleSetting::GetLocale().IsCJK() ? vl::VLLanguage::kJapanese
                                                                           : vl::VLLanguage::kDefault,
          .allFontsCatalog = true,
          .ownLanguageFirst = true,
          .keepOtherLanguages = japaneseFonts,
          .cacheModeBits = vl::cache_mode::kCloudFonts};
}

// No value means that there is no text for the code; GetLastErrorText passes that on, while
// GetManagerErrorText turns it into an empty string.
std::optional<KvString> ErrorText(vl::VLErrorCode code) {
  if (code == Error_UserOffline) return "VLUserOffLineErr"_key;
  if (code == Error_NimbraUnreachable || code == Error_NimbraCDNError) return "VLUserNimbraUnreachableErr"_key;
  if (code == Error_AuthenticationFailure) return "VLUserAuthFailureError"_key;
  // A range over the numeric order of the library's enumerators: whatever lies between the two
  // ends gets the generic text. The codes above are tested first, so they keep their own.
  if (code >= Error_JsonParseError && code <= Error_SyncedStatusUnavailable) return "VLUserGenericErrorStr"_key;
  // Trying again later would not help, and without a text Explore would say that no font was found.
  if (code == Error_DiskWriteFailed) return "VLUserDiskWriteErr"_key;
  return std::nullopt;
}

KvString TipFor(vl::VLFontSyncStatus status) {
  switch (status) {
    case vl::VLFontSyncStatus::kNotSynced: return "kNormalStatefontTip"_key;
    case vl::VLFontSyncStatus::kSyncing: return "kSyncInProgressTip"_key;
    case vl::VLFontSyncStatus::kSynced: return "kDeactivateFontsTip"_key;
    case vl::VLFontSyncStatus::kUnsyncing: return "kDeactivatingTip"_key;
  }
  return {};
}

// Only a partly synced family needs a text of its own; the other states borrow the font's.
KvString TipFor(vl::VLFamilySyncStatus status) {
  switch (status) {
    case vl::VLFamilySyncStatus::kNotSynced: return TipFor(vl::VLFontSyncStatus::kNotSynced);
    case vl::VLFamilySyncStatus::kSyncing: return TipFor(vl::VLFontSyncStatus::kSyncing);
    case vl::VLFamilySyncStatus::kPartlySynced: return "kPartialActivatedNodeTip"_key;
    case vl::VLFamilySyncStatus::kSynced: return TipFor(vl::VLFontSyncStatus::kSynced);
    case vl::VLFamilySyncStatus::kUnsyncing: return TipFor(vl::VLFontSyncStatus::kUnsyncing);
  }
  return {};
}

/// The host counts its categories from 1.
vl::VLFontClassification ClassificationOf(std::int32_t category) {
  using enum vl::VLFontClassification;
  static constexpr std::array kByCategory{kAny,       kBlackletter, kDecorative, kHandmade, kMonospaced,
                                          kSansSerif, kScript,      kSerif,      kSlabSerif};
  // With the nine entries above, 1 gives kBlackletter and 8 gives kSlabSerif; 0, a negative number
  // and 9 or more give kAny.
  return category >= 0 && category < std::ssize(kByCategory) ? kByCategory[category] : kAny;
}

std::vector<vl::VLFontFamily> FamiliesOf(const vl::VLFontSet& set) {
  std::vector<vl::VLFontFamily> families(set.GetNumFontFamilies());
  for (std::size_t i = 0; i < families.size(); ++i) families[i] = set.GetNthFontFamily(i);
  return families;
}

/// Without either bracket of a missing font's name, nor the white space inside them.
std::string TrimBrackets(std::string_view name) {
  // Each side is handled alone: "[Foo" gives "Foo", and "[ Foo Bold ]" gives "Foo Bold".
  if (name.starts_with('[')) name.remove_prefix(1);
  if (name.ends_with(']')) name.remove_suffix(1);
  return KvString(name).StripWhiteSpace().Utf8();
}

/// Only both together.
std::string RemoveBrackets(const std::string& name) {
  // When both tests hold the name has at least two characters, so the length cannot wrap below
  // zero: "[]" gives an empty name. "[Foo" comes back unchanged.
  return name.starts_with('[') && name.ends_with(']') ? name.substr(1, name.size() - 2) : name;
}

/// Whether it is the full name of a font that the text names, installed or not, or of another style of its family.
bool IsDocumentFont(const KvString& name) {
  const Ref story = QueryActiveStory();
  const Ref fonts = QuerySession<IFontMgr>();
  if (!story || !fonts) return false;
  const FontPtr installed = fonts->QueryFont(name);
  // Only a font whose own full name equals the name counts as a face; any other answer to the
  // lookup is ignored.
  const bool namesAFace = installed && installed->GetFullName() == name;
  // Covers the whole active story and stops at the first match. A run in family "Foo", style
  // "Bold" matches the name "Foo Bold" even if that font is missing. It also matches "Foo Italic"
  // if that face is installed.
  return std::ranges::any_of(story->GetRuns({0, story->TotalLength()}), [&](const AttributeRun& run) {
    const KvString family = fonts->GetFamilyName(run[attr::kFontFamily]);
    return name == family + " " + run[attr::kFontStyle] || (namesAFace && installed->GetFamilyName() == family);
  });
}

bool BelongsToTheHost(const std::string& name) {
  const auto manager = Manager::GetInstance();
  // An installed font with a cloud record, by font or by family name, does not count as ordinary.
  // A font used in the text belongs to the host even then.
  const bool isOrdinary = HostHasFont(name) && !manager->Records().HasFamily(name) && !manager->Records().HasFont(name);
  return isOrdinary || IsDocumentFont(name);
}

/// A family's own row has an entry only while it has no styles beneath it.
void AddFamilyRows(const vl::VLFontFamily& family, IFontSource& source, IKillerFindListData::MasterList& entries) {
  const std::string familyName = family.GetFamilyName();
  const std::string displayName = family.GetDisplayFont().GetFontName();
  // The family's row is added in either case, ahead of its styles; only the find list entry
  // depends on the number of fonts.
  const FontRowID familyRow = source.AddCloudRow({familyName, displayName, familyName});
  if (family.GetNumFonts() <= 1) {
    // The blank at the end sets this entry apart from a style's. VellocSimilarityFilter strips it
    // before it compares names, so the two have to change together.
    entries.emplace_back(displayName + " ", familyRow);
    return;
  }
  for (const vl::VLFont& font : FontsOf(family)) {
    const std::string fontName = font.GetFontName();
    entries.emplace_back(
        fontName, source.AddCloudRow({familyName + ":" + font.GetStyleName(), fontName, familyName, /*isStyle=*/true}));
  }
}

class VellocUtils final : public CKvUnknown<IVellocUtils> {
 public:
  using CKvUnknown::CKvUnknown;

  // Answers what VLInitialize gives, or an empty string if the gate is closed or only the token is
  // refreshed.
  std::string Initialize(const ClientStartRecord& start, bool refreshOnly) override {
    if (!IsStartGateOpen()) return {};
    // The manager comes first, because its static functions are the callbacks handed to the
    // library.
    Manager::EnsureInstance();
    if (const Ref task = QuerySession<IIdleTask>(kCloudNotificationTaskIID)) task->InstallTask(kFirstNotificationDelay);
    if (!refreshOnly) return vl::VLInitialize(BuildClientInitRecord(start));
    vl::VLRefresh(start.accessToken);
    return {};
  }

  void Terminate(const std::string& clientID) override {
    // The status also reads as uninitialised for a moment during a refresh, so a client's identifier counts too.
    const bool started = !clientID.empty() || vl::GetVlStatus() != vl::VLStatusCode::Uninitialized;
    // A client started before the preference was turned off must still end: left registered, it would hear the
    // statuses of the library's next start in this process beside the client that made it.
    if (!started && !IsStartGateOpen()) return;
    // Set before the library is told to stop, so whatever runs during VLTerminate already finds it
    // set.
    Manager::GetInstance()->shuttingDown = true;
    // With the gate open but no client started, this is skipped and the rest still runs:
    // Initialize makes the manager and installs the task for a mere refresh too.
    if (started) vl::VLTerminate(clientID);
    if (const Ref task = QuerySession<IIdleTask>(kCloudNotificationTaskIID)) task->UninstallTask();
    // Last, after the library has been told to stop, because the library holds the manager's
    // callbacks.
    Manager::DestroyInstance();
  }

  void PauseClient() override { vl::VLPause(/*keepLoopRunning=*/false); }
  void ResumeClient() override { vl::VLResume(/*discardDeferred=*/false); }
  void PurgeCache() override { vl::VLPurgeCacheTask(vl::VLPurgeKind::kDisk, {}); }
  void SetStopFlag(bool stop) override { Manager::GetInstance()->stopFlag = stop; }
  bool IsCloudSupported() const override { return true; }

  // The library can read as uninitialised for a moment during a refresh. That gives kNotStarted
  // here, and the seed manager then takes everything as up to date.
  ClientStatus GetClientStatus() const override {
    switch (vl::GetVlStatus()) {
      case vl::VLStatusCode::Working_Initializing: return ClientStatus::kInitializing;
      case vl::VLStatusCode::Working_Initialized: return ClientStatus::kInitialized;
      case vl::VLStatusCode::Done_Initialized: return ClientStatus::kDone;
      case vl::VLStatusCode::Paused: return ClientStatus::kPaused;
      case vl::VLStatusCode::Error_Encountered: return ClientStatus::kError;
      default: return ClientStatus::kNotStarted;
    }
  }

  std::optional<KvString> GetLastErrorText() const override {
    const ClientStatus status = GetClientStatus();
    // While the client is starting, progress is reported in place of any error the library holds.
    if (status == ClientStatus::kInitializing || status == ClientStatus::kInitialized)
      return "VLInitializationInProgressMsg"_key;
    const vl::VLErrorCode code = vl::VLGetError().code;
    return ErrorText(code == Error_RetryLater ? Error_NimbraUnreachable : code);
  }

  // The error of the manager's bulk searches, which is kept apart from the library's last error.
  KvString GetManagerErrorText() const override {
    return ErrorText(Manager::GetInstance()->bulkFindError).value_or(KvString());
  }

  void GetExploreFonts(vl::VLFontSet& fonts) const override { fonts = vl::VLGetExploreFonts(); }

  // Gives display font names, not family names, sorted by plain string comparison: capitals come
  // before small letters, so "Zeta" precedes "alpha".
  Names GetFamiliesForClassification(std::int32_t category) const override {
    Names names;
    for (const auto& family : FamiliesOf(vl::VLGetExploreFonts().Filter({ClassificationOf(category)})))
      names.push_back(family.GetDisplayFont().GetFontName());
    std::ranges::sort(names);
    return names;
  }

  FontRowID GetQuickApplyNodes(FontRowID lastRow, IFontSource& source) override {
    const auto manager = Manager::GetInstance();
    // The cloud rows are to follow directly on lastRow. If it is 99 in a source of 100 rows and 12
    // are added, the range is 100 to 111 and the answer is 112. If none are added, it is 100 to
    // 99, which is empty.
    manager->firstCloudNodeId = lastRow + 1;
    if (const Ref findList = Query<IKillerFindListData>(source)) {
      const auto building = ScopedValue(manager->buildingCloudNodes, true);
      for (const auto& family : FamiliesOf(vl::VLGetExploreFonts()))
        AddFamilyRows(family, source, findList->GetMasterList());
    }
    const FontRowID next = source.GetRowCount();
    manager->lastCloudNodeId = next - 1;
    return next;
  }

  FontRowID GetFirstCloudNodeId() const override { return Manager::GetInstance()->firstCloudNodeId; }
  FontRowID GetLastCloudNodeId() const override { return Manager::GetInstance()->lastCloudNodeId; }
  bool IsBuildingCloudNodes() const override { return Manager::GetInstance()->buildingCloudNodes; }
  void SetBuildingCloudNodes(bool building) override { Manager::GetInstance()->buildingCloudNodes = building; }

  FontPtr GetFontForName(Name name) override {
    if (const auto manager = Manager::GetInstance(); manager->IsCloudFontName(name))
      return manager->GetFontForName(name);

    // The records may not be primed yet.
    const Ref fonts = QuerySession<IFontMgr>();
    if (!fonts || name.empty()) return nullptr;
    // Here the name is compared with the engine name in each display font's data, so other styles
    // are not found this way. The preview is built anew on each call, as only the manager caches.
    for (const auto& family : FamiliesOf(vl::VLGetExploreFonts())) {
      const SVBaseRef dictionary = family.GetDisplayFont().GetSharvelFontDict();
      if (SVFontDictGetFontName(dictionary) == name) return fonts->CreatePreviewFont(dictionary.Get());
    }
    return nullptr;
  }

  void RequestFontByName(Name name) override { Manager::GetInstance()->RequestFontByName(name); }

  // Clears the queue of requests and starts the drain timer: a delay of 200 runs it after 250 ms,
  // and fonts requested until then are held back.
  void ScheduleRefresh(std::uint32_t delay) override {
    Manager::GetInstance()->ScheduleRequestDrain(std::chrono::milliseconds(delay) + kDrainMargin);
  }

  void DownloadFamilyStyles(const KvString& fontName) override {
    Manager::GetInstance()->DownloadFamilyStyles(fontName.Utf8());
  }

  bool MatchFontName(Name name) override {
    // The test against the host comes last because it can walk every run of the text.
    // IsCloudFontName trims the brackets itself, so it gets the name as it is.
    return !Manager::GetInstance()->nameMatchingSuspended && IsCloudFontName(name) &&
           !BelongsToTheHost(TrimBrackets(name));
  }

  // Stricter about brackets than MatchFontName: only a complete pair is taken off. The name is
  // also tried with its brackets, in case the records hold it so.
  bool MatchFontStyleName(const KvString& name) override {
    const auto manager = Manager::GetInstance();
    if (name.IsEmpty() || manager->nameMatchingSuspended) return false;
    const std::string bare = RemoveBrackets(name.Utf8());
    return (manager->IsCloudFontName(bare) || manager->IsCloudFontName(name.Utf8())) && !BelongsToTheHost(bare);
  }

  void SetNameMatchingSuspended(bool suspended) override { Manager::GetInstance()->nameMatchingSuspended = suspended; }

  bool IsCloudFontName(Name name) const override {
    return !name.empty() && Manager::GetInstance()->IsCloudFontName(TrimBrackets(name));
  }

  // Looks at font and family names only. An engine name can therefore have no record here and
  // still pass IsCloudFontName, and brackets are not taken off.
  bool HasNoCloudRecord(const KvString& name) const override {
    const std::string key = BlankColon(name.Utf8());
    const CloudFontRecords& records = Manager::GetInstance()->Records();
    return !records.HasFamily(key) && !records.HasFont(key);
  }

  KvString GetFamilyNameOfFont(const KvString& fontName) const override {
    return Manager::GetInstance()->GetFamilyNameOfFont(fontName.Utf8());
  }

  std::string GetFamilySlug(Name name) const override { return Manager::GetInstance()->GetFamilySlug(name); }
  Names GetSimilarFontNames(Name name) const override { return Manager::GetInstance()->GetSimilarFontNames(name); }
  bool IsFamilyFavorite(Name name) const override { return Manager::GetInstance()->IsFamilyFavorite(name); }
  void ToggleFamilyFavorite(Name name) override { Manager::GetInstance()->ToggleFamilyFavorite(name); }
  void SyncOrUnsync(Name name, bool isFamily) override { Manager::GetInstance()->SyncOrUnsync(name, isFamily); }

  std::int32_t GetSyncFontCount(Name name, bool isFamily) const override {
    return Manager::GetInstance()->GetSyncFontCount(name, isFamily);
  }

  std::int32_t GetNameSyncStatus(Name name, bool isFamily) const override {
    return Manager::GetInstance()->GetNameSyncStatus(name, isFamily);
  }

  std::int32_t GetNameSyncStatusEx(Name name, bool isFamily, bool& inTransition) const override {
    return Manager::GetInstance()->GetNameSyncStatus(name, isFamily, &inTransition);
  }

  bool IsFamilyFullySynced(Name name) const override { return Manager::GetInstance()->IsFamilyFullySynced(name); }

  FamilyStatus GetFamilyStatus(Name name) const override {
    switch (Manager::GetInstance()->GetFamilyStatus(name)) {
      case vl::VLFamilySyncStatus::kSyncing:
      case vl::VLFamilySyncStatus::kUnsyncing: return FamilyStatus::kInProgress;
      case vl::VLFamilySyncStatus::kPartlySynced: return FamilyStatus::kPartlySynced;
      case vl::VLFamilySyncStatus::kSynced: return FamilyStatus::kSynced;
      default: return FamilyStatus::kNotSynced;
    }
  }

  FontStatus GetFontStatus(Name name) const override {
    switch (Manager::GetInstance()->GetFontStatus(name)) {
      case vl::VLFontSyncStatus::kSyncing:
      case vl::VLFontSyncStatus::kUnsyncing: return FontStatus::kInProgress;
      case vl::VLFontSyncStatus::kSynced: return FontStatus::kSynced;
      default: return FontStatus::kNotSynced;
    }
  }

  KvString GetNodeTip(Name rowName, bool isFamily) const override {
    const Ref nameUtils = UtilsBoss::QueryUtils<IFontNameUtils>();
    if (!nameUtils) return {};
    // A style's row is named "Family:Style", but the records go by font name.
    const std::string name = nameUtils->ToFontName(rowName).Utf8();
    const auto manager = Manager::GetInstance();
    const CloudFontRecords& records = manager->Records();
    if (!isFamily) return TipFor(records.Font(name).GetSyncStatus());

    const std::string familyName = records.FamilyNameOf(name);
    if (familyName.empty()) return {};
    // If the family has no record of its own, the name itself is tried as one.
    const auto record = records.FindFamily(records.HasFamily(familyName) ? familyName : name);
    return record ? TipFor(record->family.GetSyncStatus()) : KvString();
  }

  void BulkFindFonts(const Names& names) override {
    // A client that has not started or has failed is asked to reconnect first.
    if (const ClientStatus status = GetClientStatus();
        status == ClientStatus::kNotStarted || status == ClientStatus::kError) {
      if (const Ref host = UtilsBoss::QueryUtils<ICloudFontUtils>()) host->Reconnect();
    }
    const auto manager = Manager::GetInstance();
    // The status is read again, as the reconnection may have changed it. A client that is done
    // takes all the names at once; otherwise 70 names go as 30, 30 and 10. With no names the batch
    // can be 0, but then the loop does not run.
    const std::size_t batch = GetClientStatus() == ClientStatus::kDone ? names.size() : kBulkFindBatch;
    for (std::size_t first = 0; first < names.size(); first += batch) {
      // A search that answers false ends the run, and the remaining batches are not asked for.
      if (!manager->FindFonts({names.begin() + first, names.begin() + std::min(first + batch, names.size())})) return;
    }
  }

  bool IsActivationPending(Name name) const override { return Manager::GetInstance()->IsActivationPending(name); }

  bool ActivateFonts(const Names& names, bool resync) override {
    // A copy, because the caller's list can change while the warning is open.
    return Manager::GetInstance()->ActivateFonts(Names(names), resync);
  }

  void LogAnalytics(const std::string& event, const std::string& value, const std::string& category) const override {
    if (const Ref analytics = QuerySession<IAnalytics>(); analytics && analytics->IsEnabled())
      analytics->Log({category.empty() ? "VFB" : category, event, value});
  }

  void SetFlagA(bool flag) override { Manager::GetInstance()->flagA = flag; }
  bool GetFlagA() const override { return Manager::GetInstance()->flagA; }
  void EnableSessionOption() override { SetSessionOption(true); }
  void DisableSessionOption() override { SetSessionOption(false); }

 private:
  void SetSessionOption(bool on) {
    const Ref option = QuerySession<IBoolData>(kCloudSessionOptionIID);
    // A request for the present state does nothing, so Set is called only for a real change.
    if (!option || option->Get() == on) return;
    option->Set(on);
    enabledOption_ = on ? option : nullptr;
  }

  Ref<IBoolData> enabledOption_;  ///< Held while the option is on.
};
IMPLEMENTATION(VellocUtils);

}  // namespace
