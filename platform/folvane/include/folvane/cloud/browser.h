#pragma once

#include <string>

#include "folvane/object/data.h"

/// Opens pages in the user's browser. A utility.
class IBrowserUtils : public IKvUnknown {
 public:
  static constexpr KvIID kIID = NamedID("IBrowserUtils");

  /// Their addresses are the settings `FOLVANE_HELP_URL` and `FOLVANE_FONT_PAGE_URL`. Without one, the host's own
  /// page for the site opens, from the data folder.
  enum class Site { kHelp, kFontPages };

  /// Opens the site's address followed by `path`. Tells the user when there is no address or no browser.
  virtual void OpenPage(Site site, const std::string& path) const = 0;

  void BrowseCloudFonts() const { OpenPage(Site::kFontPages, {}); }
};

/// The user's standing with the cloud service.
struct CloudAccount {
  enum class State { kGood = 0, kExpired = 2, kSuspended = 3, kUnverified = 6, kEnterprise = 7, kUnreachable = 10 };

  bool signedIn = true;
  State state = State::kGood;
};

/// On the session.
using ICloudAccountData = IValueData<CloudAccount, KvIID{0x3E06}>;
