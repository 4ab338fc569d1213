#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/account.h"
#include "folvane/fontmenu/velloc_utils.h"
#include "folvane/fonts/font.h"
#include "folvane/object/listener.h"
#include "folvane/object/timer.h"
#include "mirrant/sync_service.h"
#include "nimbra/service.h"

/// Runs the cloud side, since nothing in the plug-in does: the stand-in services, the plug-in's client, and the
/// activation of fonts that the text lacks. One at a time, within the life of the session. User-interface thread.
///
/// Without a sound account the user is signed out: the client and the sync service stay stopped, so that nothing
/// of the user whose account it was is removed, and the user is told what to do.
class CloudDriver {
 public:
  /// Starts the services and tells the font manager of them, so create it before any font is listed. The service
  /// offers the fonts in `fontFolder`, or the packaged ones when that is empty.
  CloudDriver(const std::string& fontFolder, bool online);

  /// Ends the client and its jobs, and then the services.
  ~CloudDriver();

  /// Starts the client, which loads its catalogue in the background; or says why it cannot.
  void Start();

  void SetOnline(bool online);

  /// See `ICloudFontUtils`.
  void Reconnect();

  nimbra::Service& GetService() { return service_; }
  /// None while the user is signed out.
  mirrant::SyncService* GetSyncService() { return sync_ ? &*sync_ : nullptr; }

 private:
  /// Family and style.
  using FontName = std::pair<KvString, KvString>;

  bool IsSignedIn() const { return account_.account.has_value(); }
  void ReportAccountProblem() const;
  void StartClient(bool refreshOnly);
  void OnFontSetChanged();
  /// In the font set as its last change left it.
  bool WasInstalled(const FontName& font) const;
  void ScheduleFontCheck();
  /// Notes those of the text that are installed as once installed, and answers the others.
  std::set<FontName> NoteInstalledFonts();
  void ActivateMissingFonts();

  const Ref<IVellocUtils> client_ = IVellocUtils::Get();
  const AccountStanding account_;
  nimbra::Service service_;
  std::optional<mirrant::SyncService> sync_;
  std::string clientID_;

  std::set<FontName> onceInstalledFonts_;     ///< Of the text.
  std::vector<FamilyPtr> installedFamilies_;  ///< As the last change of the font set left them.
  std::set<FontName> soughtFonts_;            ///< Since the last reconnect.
  std::set<std::string> activating_;          ///< PostScript names.
  Timer fontCheck_;
  bool checkingFonts_ = false;
  std::vector<Listener> listeners_;
};
