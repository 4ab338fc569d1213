/*
 * Keeps the cloud client and the sync service running for the signed-in user, and activates fonts
 * that the text uses but the machine lacks. The constructor reads the account and sets up the
 * services, and `Start` either starts the client and its listeners or reports why the user is
 * signed out. From then on, edits and changes of the font set lead through one timer to
 * `ActivateMissingFonts`, which compares the text with the fonts once installed and those already
 * sought. `Reconnect` starts a stopped client again, resends pending activations and lets sought
 * fonts be tried anew.
 */
#include "app/cloud_driver.h"

#include <fmt/core.h>

#include <algorithm>

#include "folvane/cloud/activation.h"
#include "folvane/cloud/browser.h"
#include "folvane/cloud/network.h"
#include "folvane/cloud/seeds.h"
#include "folvane/fonts/font_folders.h"
#include "folvane/fonts/font_mgr.h"
#include "folvane/object/boss_table.h"
#include "folvane/object/implementations.h"
#include "folvane/object/scoped.h"
#include "folvane/object/timer.h"
#include "folvane/text/selection.h"
#include "folvane/ui/desktop.h"
#include "folvane/ui/window.h"
#include "os/file_system.h"
#include "os/process.h"

namespace {

using ClientStatus = IVellocUtils::ClientStatus;

/// Lets a burst of edits end before the text is searched for missing fonts.
constexpr std::chrono::milliseconds kFontCheckDelay(250);

constexpr ImplementationID kCloudFontUtilsImpl = NamedID("CloudFontUtils");
const BossTable kBosses{{.addTo = kUtilsBoss, .with = {{ICloudFontUtils::kIID, kCloudFontUtilsImpl}}}};

// Each row is a key, the English text and the Japanese one. ^1, ^2 and ^3 take the values given to
// `With` in their order, so renumbering a text means changing its call too, and both languages
// must use the same numbers.
const StringTable kStrings{
    {"AccountSetAsideError",
     "Cloud fonts are off, because the account file ^1 was damaged. It is kept as ^2. Put a sound copy back as ^1 "
     "to have your cloud fonts again, or remove ^3 to start over as a new user, without them.",
     "アカウントファイル ^1 が壊れていたため、クラウドフォントは使えません。ファイルは ^2 として残してあります。"
     "正常なコピーを ^1 に戻すとクラウドフォントが再び使えます。^3 を削除すると、新しいユーザーとして"
     "クラウドフォントなしで始めます。"},
    {"AccountDamagedError",
     "Cloud fonts are off, because the account file ^1 is damaged and could not be set aside (^2). Put a sound copy "
     "in its place to have your cloud fonts again, or remove ^3 to start over as a new user, without them.",
     "アカウントファイル ^1 が壊れていて、別名で残すこともできなかったため (^2)、クラウドフォントは使えません。"
     "正常なコピーと置き換えるとクラウドフォントが再び使えます。^3 を削除すると、新しいユーザーとして"
     "クラウドフォントなしで始めます。"},
    {"AccountMissingError",
     "Cloud fonts are off, because the account file ^1 is missing, though this data folder holds an earlier "
     "user's cloud fonts. Put a sound copy of the account back as ^1 to have them again, or remove ^2 to start over "
     "as a new user, without them.",
     "アカウントファイル ^1 が見つからず、このデータフォルダーには以前のユーザーのクラウドフォントが残っているため、"
     "クラウドフォントは使えません。正常なアカウントのコピーを ^1 に戻すとクラウドフォントが再び使えます。"
     "^2 を削除すると、新しいユーザーとしてクラウドフォントなしで始めます。"},
    {"AccountLockHeldError",
     "Cloud fonts are off, because another Folvane on this data folder held ^1 for ^2 seconds. Quit it, or end it "
     "if it does not respond, and start again.",
     "このデータフォルダーの別の Folvane が ^1 を ^2 秒間ロックしたままのため、クラウドフォントは使えません。"
     "それを終了するか、応答しない場合は強制終了してから、もう一度起動してください。"},
    {"AccountInTheWayError",
     "Cloud fonts are off, because the account file ^1 cannot be created (^2). Move or remove ^3, then start Folvane "
     "again.",
     "アカウントファイル ^1 を作成できないため (^2)、クラウドフォントは使えません。^3 を移動または削除してから、"
     "Folvane を起動し直してください。"},
    {"AccountNotCreatedError",
     "Cloud fonts are off, because the account file ^1 cannot be created (^2). Start Folvane again to try once more.",
     "アカウントファイル ^1 を作成できないため (^2)、クラウドフォントは使えません。Folvane を起動し直して、"
     "もう一度お試しください。"},
    {"ListOfTwo", "^1 and ^2", "^1 と ^2"},
    {"ListOfMore", "^1, ^2", "^1、^2"},
};

// Leads a call of `ICloudFontUtils` to the living driver. The pointer is not owned: the driver's
// constructor sets it and its destructor clears it, and in between sessions of a driver
// `Reconnect` does nothing.
class CloudFontUtils final : public CKvUnknown<ICloudFontUtils> {
 public:
  using CKvUnknown::CKvUnknown;

  void Reconnect() override {
    if (driver) driver->Reconnect();
  }

  CloudDriver* driver = nullptr;
};
HOST_IMPLEMENTATION(CloudFontUtils);

std::vector<std::string> OfferedFolders(const std::string& fontFolder) {
  return fontFolder.empty() ? nimbra::PackagedFontFolders() : std::vector{fontFolder};
}

/// The text keeps only a font's family and style, so the service is asked for the names that fonts usually have.
std::vector<std::string> LikelyPostScriptNames(std::string family, std::string style) {
  std::erase(family, ' ');
  std::erase(style, ' ');
  // "My Font" in "Semi Bold" gives "MyFont-SemiBold". A regular face may go by either form, so "My
  // Font" in "Regular" gives both "MyFont-Regular" and "MyFont".
  if (style == "Regular") return {family + "-" + style, family};
  return {family + "-" + style};
}

/// "a", "a and b", "a, b and c".
KvString ListOf(const std::vector<std::string>& items) {
  if (items.empty()) return {};
  if (items.size() == 1) return KvString(items.front());
  KvString head(items.front());
  // The loop stops before the last item, which takes the other joint. For a, b and c, the head
  // grows from "a" to "a, b", and the last step makes "a, b and c"; with two items the loop does
  // not run.
  for (auto item = items.begin() + 1; item + 1 != items.end(); ++item) head = "ListOfMore"_key.With({head, *item});
  return "ListOfTwo"_key.With({head, items.back()});
}

void WatchNetworkNow() {
  if (const Ref task = QuerySession<IIdleTask>(kNetworkWatcherTaskIID)) task->InstallTask({});
}

}  // namespace

CloudDriver::CloudDriver(const std::string& fontFolder, bool online)
    : account_(ReadOrCreateAccount(os::RoamingFolder())), service_(nimbra::ReadFonts(OfferedFolders(fontFolder))) {
  // Made only for a signed-in user, so `GetSyncService` answers null otherwise. As a member it
  // stands after `service_`, which it is given, and so ends before it.
  if (IsSignedIn()) sync_.emplace(service_, account_.account->UserID());
  const Ref folders = QuerySession<IFontFolders>();
  // The offered folders are the same that the service reads. Leaving them out keeps a font from
  // counting as installed merely because it is on offer; it counts once it is in a sync folder.
  folders->Exclude(OfferedFolders(fontFolder));
  folders->SetSyncFolders({mirrant::SystemFontsFolder(), mirrant::PseudoFontsFolder()});
  service_.SetOnline(online);
  QuerySession<IOnlineStatus>()->SetOnline(online);
  UtilsBoss::QueryUtils<CloudFontUtils>()->driver = this;
}

// The order matters: first the ways into this object are cut, the utils' pointer and the network
// watcher, then the client is told to stop and running jobs are interrupted, and only then is the
// client terminated. The services end afterwards, as members.
CloudDriver::~CloudDriver() {
  UtilsBoss::QueryUtils<CloudFontUtils>()->driver = nullptr;
  if (const Ref task = QuerySession<IIdleTask>(kNetworkWatcherTaskIID)) task->UninstallTask();
  client_->SetStopFlag(true);
  QuerySession<IAsyncWork>()->InterruptAll();
  client_->Terminate(clientID_);
}

void CloudDriver::Start() {
  // Signed out, nothing below runs: without the listeners no font check is ever scheduled, so the
  // code that needs an account is not reached from there.
  if (!IsSignedIn()) return ReportAccountProblem();
  StartClient(/*refreshOnly=*/false);
  WatchNetworkNow();

  // Each font menu's source replaces its own cloud rows.
  IKvUnknown* session = GetExecutionContextSession();
  listeners_.emplace_back(session, IVellocFontSeedMgr::kIID, kCloudFontSetChangedMsg,
                          [] { QuerySession<IVellocFontSeedMgr>()->ClearDirty(); });
  // The fonts' rows show their cloud state. A status of the client shows only where it is laid out anew.
  for (const ClassID change : {kCloudFontSetChangedMsg, kCloudFontsChangedMsg}) {
    // The desktop is made after `Start`, so a change may come when there is none to redraw.
    listeners_.emplace_back(session, IVellocFontSeedMgr::kIID, change, [] {
      if (qynui::Desktop* desktop = qynui::Desktop::Current()) desktop->UI_Invalidate();
    });
  }
  // The first state to compare with. Without it, a font removed by the first change would not be
  // known as installed before, and could be sought as missing.
  const std::span<const FamilyPtr> families = QuerySession<IFontMgr>()->GetFamilies();
  installedFamilies_.assign(families.begin(), families.end());
  listeners_.emplace_back(QueryActiveStory(), ITextModel::kIID, [this] { ScheduleFontCheck(); });
  listeners_.emplace_back(session, IFontMgr::kIID, [this] { OnFontSetChanged(); });
}

void CloudDriver::ReportAccountProblem() const {
  using enum AccountStanding::Problem;
  // Set before the early return below, so that the session counts as signed out for a folder that
  // cannot be written, too.
  SetData<ICloudAccountData>(GetExecutionContextSession(), {.signedIn = false});
  // The folder's own alert says what to do, and the account is made at the first start that can write it.
  if (account_.problem == kFolderNotWritable) return;
  const std::string folder = os::RoamingFolder();
  const std::string file = AccountFile(folder);
  const KvString startOver = ListOf(account_.startOver);
  KvString message;
  switch (account_.problem) {
    case kSetAside: message = "AccountSetAsideError"_key.With({file, SetAsideAccountFile(folder), startOver}); break;
    case kDamaged: message = "AccountDamagedError"_key.With({file, account_.detail, startOver}); break;
    case kMissing: message = "AccountMissingError"_key.With({file, startOver}); break;
    case kLockHeld:
      message = "AccountLockHeldError"_key.With({account_.detail, std::to_string(kAccountLockWait.count())});
      break;
    case kNotCreated:
      // Both cases are `kNotCreated`: a failed write names nothing to remove and asks for another
      // start, while something at the lock's name is listed in `startOver` and has to be moved
      // first.
      message = account_.startOver.empty() ? "AccountNotCreatedError"_key.With({file, account_.detail})
                                           : "AccountInTheWayError"_key.With({file, account_.detail, startOver});
      break;
    case kNone:
    case kFolderNotWritable: return;
  }
  fmt::print(stderr, "warning: {}\n", message.Utf8());
  // Once the start is over, because an alert runs the event loop.
  RunLater([message] { CAlert::ErrorAlert(message); });
}

/// The access token is new each time, and is never stored.
void CloudDriver::StartClient(bool refreshOnly) {
  // Needs an account; both callers, `Start` and `Reconnect`, test `IsSignedIn` before they come
  // here.
  const ClientStartRecord record{.trackingID = account_.account->trackingID,
                                 .userID = account_.account->UserID(),
                                 .accessToken = plexar::nimbra::NBDTaskManager::GetInstance()->GetAccessToken()};
  // An empty answer leaves the earlier identifier, which the destructor hands to `Terminate`.
  if (std::string id = client_->Initialize(record, refreshOnly); !id.empty()) clientID_ = std::move(id);
}

// The service and the session each keep their own online state, so both are set before the watcher
// is called to look.
void CloudDriver::SetOnline(bool online) {
  service_.SetOnline(online);
  QuerySession<IOnlineStatus>()->SetOnline(online);
  WatchNetworkNow();
}

void CloudDriver::Reconnect() {
  if (!IsSignedIn()) return;
  // Read once for both tests, so that a client just started by the first is not started again by
  // the second.
  const ClientStatus status = client_->GetClientStatus();
  if (status == ClientStatus::kNotStarted) StartClient(/*refreshOnly=*/false);
  if (status == ClientStatus::kError) StartClient(/*refreshOnly=*/true);

  // Names no longer pending are dropped first, so that only activations still under way are sent
  // again.
  std::erase_if(activating_, [&](const std::string& name) { return !client_->IsActivationPending(name); });
  if (!activating_.empty()) client_->ActivateFonts({activating_.begin(), activating_.end()}, /*resync=*/true);
  // A call from within a check leaves `soughtFonts_` alone. Clearing it would let the check's own
  // fonts be sought again, and each check could bring on the next.
  if (checkingFonts_) return;
  soughtFonts_.clear();
  ScheduleFontCheck();
}

// The check waits. A font that the text took and that is deactivated before the check runs was installed until this
// change, and must not look missing to it. Typing costs nothing here: only a change of the font set looks.
void CloudDriver::OnFontSetChanged() {
  const Ref fonts = QuerySession<IFontMgr>();
  // Say the text uses a bold face that has just been deactivated. It comes back as not installed,
  // but the previous list still has it, so it joins `onceInstalledFonts_` and the coming check
  // passes it over.
  for (const FontName& font : NoteInstalledFonts()) {
    if (WasInstalled(font)) onceInstalledFonts_.insert(font);
  }
  // Replaced only after the loop, since `WasInstalled` has to see the list from before this
  // change.
  const std::span<const FamilyPtr> families = fonts->GetFamilies();
  installedFamilies_.assign(families.begin(), families.end());
  ScheduleFontCheck();
}

bool CloudDriver::WasInstalled(const FontName& font) const {
  const auto family = std::ranges::find_if(installedFamilies_, [&](const FamilyPtr& each) {
    return each->GetName() == font.first || each->GetNativeName() == font.first;
  });
  // The family alone is not enough: a missing style of an installed family still counts as not
  // installed.
  return family != installedFamilies_.end() && (*family)->QueryFace(font.second);
}

void CloudDriver::ScheduleFontCheck() {
  fontCheck_.StartOnce(kFontCheckDelay, [this] { ActivateMissingFonts(); });
}

std::set<CloudDriver::FontName> CloudDriver::NoteInstalledFonts() {
  const Ref story = QueryActiveStory();
  const Ref fonts = QuerySession<IFontMgr>();
  std::set<FontName> notInstalled;
  // Without a story or a font manager nothing is noted, and the empty answer makes the check end
  // early.
  if (!story || !fonts) return notInstalled;
  for (const AttributeRun& run : story->GetRuns({0, story->TotalLength()})) {
    FontName font(fonts->GetFamilyName(run[attr::kFontFamily]), run[attr::kFontStyle]);
    if (fonts->QueryFace(run[attr::kFontFamily], font.second)) {
      onceInstalledFonts_.insert(std::move(font));
    } else {
      notInstalled.insert(std::move(font));
    }
  }
  return notInstalled;
}

// A font that the text has had is never sought, so that one which the user deactivates stays so.
void CloudDriver::ActivateMissingFonts() {
  // A check that comes due while another is still in progress is put off, not nested in it.
  if (checkingFonts_) return ScheduleFontCheck();
  const auto checking = ScopedValue(checkingFonts_, true);
  std::set<FontName> missing = NoteInstalledFonts();
  std::erase_if(
      missing, [&](const FontName& font) { return onceInstalledFonts_.contains(font) || soughtFonts_.contains(font); });
  // Offline, the fonts are left out of `soughtFonts_`, so a later check can still seek them.
  if (missing.empty() || !IsOnline()) return;

  IVellocUtils::Names names;
  for (const auto& [family, style] : missing)
    std::ranges::move(LikelyPostScriptNames(family.Utf8(), style.Utf8()), std::back_inserter(names));
  client_->BulkFindFonts(names);
  // Only a search without an error marks the fonts as sought; after a failed one, the next check
  // asks again. `merge` takes entries out of `missing`, which is why `names` is filled before.
  if (client_->GetManagerErrorText().IsEmpty()) soughtFonts_.merge(missing);
  if (!client_->ActivateFonts(names, /*resync=*/false)) return;
  // What is not yet synced is remembered, so that `Reconnect` can send it again if the connection
  // drops meanwhile.
  std::ranges::copy_if(names, std::inserter(activating_, activating_.end()), [&](const std::string& name) {
    return client_->GetFontStatus(name) != IVellocUtils::FontStatus::kSynced;
  });
}
