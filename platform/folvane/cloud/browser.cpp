#include "folvane/cloud/browser.h"

#include "folvane/object/boss_table.h"
#include "folvane/object/implementations.h"
#include "folvane/object/session.h"
#include "folvane/object/timer.h"
#include "folvane/ui/window.h"
#include "os/browser.h"
#include "os/process.h"

namespace {

const StringTable kStrings{
    {"NoAddressError", "This page has no address. Set ^1 to one that begins with https://.",
     "このページのアドレスがありません。^1 に https:// で始まるアドレスを設定してください。"},
    {"NoBrowserError", "No browser could be started for ^1.", "^1 を開くブラウザーを起動できませんでした。"},
};

class BrowserUtils final : public CKvUnknown<IBrowserUtils> {
 public:
  using CKvUnknown::CKvUnknown;

  void OpenPage(Site site, const std::string& path) const override {
    const char* setting = site == Site::kHelp ? "FOLVANE_HELP_URL" : "FOLVANE_FONT_PAGE_URL";
    const std::string base = os::GetEnvironment(setting).value_or("");
    if (!base.starts_with("https://") && !base.starts_with("http://"))
      return Complain("NoAddressError"_key.With({setting}));
    if (!os::OpenInBrowser(base + path)) Complain("NoBrowserError"_key.With({base + path}));
  }

 private:
  /// Once the click is over, because an alert runs the event loop.
  static void Complain(const KvString& message) {
    RunLater([message] { CAlert::ErrorAlert(message); });
  }
};
constexpr ImplementationID kBrowserUtilsImpl = NamedID("BrowserUtils");
HOST_IMPLEMENTATION(BrowserUtils);

using CloudAccountData = CValueData<ICloudAccountData>;
constexpr ImplementationID kCloudAccountDataImpl = NamedID("CloudAccountData");
HOST_IMPLEMENTATION(CloudAccountData);

const BossTable kBosses{
    {.addTo = kUtilsBoss, .with = {{IBrowserUtils::kIID, kBrowserUtilsImpl}}},
    {.addTo = kSessionBoss, .with = {{ICloudAccountData::kIID, kCloudAccountDataImpl}}},
};

}  // namespace
