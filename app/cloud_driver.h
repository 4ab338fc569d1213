#pragma once

#include <optional>
#include <set>
#include <string>

#include "folvane/fontmenu/velloc_utils.h"
#include "folvane/object/listener.h"
#include "folvane/object/timer.h"
#include "mirrant/sync_service.h"
#include "nimbra/service.h"

/// Runs the cloud side, since nothing in the plug-in does: the stand-in services, the plug-in's client, and the
/// activation of fonts that the text lacks. One at a time, within the life of the session. User-interface thread.
class CloudDriver {
 public:
  /// Starts the services and tells the font manager of them, so create it before any font is listed. The service
  /// offers the fonts in `fontFolder`, or the packaged ones when that is empty.
  CloudDriver(const std::string& fontFolder, bool online);

  /// Ends the client and its jobs, and then the services.
  ~CloudDriver();

  /// Starts the client, which loads its catalogue in the background.
  void Start();

  void SetOnline(bool online);

  /// See `ICloudFontUtils`.
  void Reconnect();

  nimbra::Service& GetService() { return service_; }
  mirrant::SyncService& GetSyncService() { return sync_; }

 private:
  struct Account {
    std::string UserID() const { return name + "@nimbra.invalid"; }

    std::string name;
    std::string trackingID;
  };

  /// Family and style.
  using FontName = std::pair<KvString, KvString>;

  static Account ReadOrCreateAccount();
  void StartClient(bool refreshOnly);
  void ScheduleFontCheck();
  void ActivateMissingFonts();

  const Ref<IVellocUtils> client_ = IVellocUtils::Get();
  const Account account_ = ReadOrCreateAccount();
  nimbra::Service service_;
  mirrant::SyncService sync_{service_, account_.UserID()};
  std::string clientID_;

  std::set<FontName> onceInstalledFonts_;  ///< Of the text.
  std::set<FontName> soughtFonts_;         ///< Since the last reconnect.
  std::set<std::string> activating_;       ///< PostScript names.
  Timer fontCheck_;
  bool checkingFonts_ = false;
  std::vector<Listener> listeners_;
};
