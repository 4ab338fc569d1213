/*
 * Opens a help or font page in the system browser and reports any failure in an alert. OpenPage
 * reads a base address from the environment and appends the requested path to it; with no base
 * set, OpenOwnPage writes a small HTML page to the data folder and opens that through a file
 * address. Both routes end in Complain on failure, which defers the alert, so callers get no
 * result back. The tables at the end attach the implementations to the utilities and session
 * bosses.
 */
#include "folvane/cloud/browser.h"

#include <fmt/args.h>
#include <fmt/format.h>

#include <cctype>

#include "folvane/object/boss_table.h"
#include "folvane/object/implementations.h"
#include "folvane/object/session.h"
#include "folvane/object/timer.h"
#include "folvane/ui/window.h"
#include "os/browser.h"
#include "os/file_system.h"
#include "os/process.h"

namespace {

/// The stand-in's own pages, for when no address is set. What follows the address is shown as the subject.
constexpr std::string_view kPageHead = R"(<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>{title}</title>
<style>
body {{ font: 16px/1.5 system-ui, sans-serif; color: #1f2329; max-width: 40em; margin: 3em auto; padding: 0 1em; }}
h1 {{ font-size: 1.6em; font-weight: 600; }}
code {{ background: #f1f3f5; padding: 0 .3em; border-radius: 3px; }}
#subject:empty {{ display: none; }}
</style></head><body>
<h1>{title}</h1>
<p id="subject"></p>
)";

// Appended without formatting, so it holds no fields. The subject is set as textContent, which
// shows any markup in it as plain characters.
constexpr std::string_view kPageTail = R"(<script>
const subject = decodeURIComponent(location.hash.slice(1)).replace(/^\/+/, "");
if (subject) document.getElementById("subject").textContent = "About: " + subject;
</script>
</body></html>
)";

constexpr std::string_view kFontPage =
    R"(<p>Fonts come from the cloud service. In the font menu, choose <b>Explore</b> to see its families, and click a
family's cloud to activate it. Its fonts arrive in the data folder and are listed under <b>Find</b> with the installed
ones; click the cloud again to remove them.</p>
<p>To open the service's own pages from this link instead, set <code>{setting}</code> to their address.</p>
)";

constexpr std::string_view kHelpPage =
    R"(<p>Type 1 fonts are an older format. Text in them still shows and prints, but they offer none of the
OpenType features, such as ligatures, fractions or stylistic sets. An OpenType version of the same family is the
better choice for new work.</p>
<p>To open other help pages from these links, set <code>{setting}</code> to their address.</p>
)";

/// For a file address: everything but the unreserved characters and separators is escaped.
std::string FileAddress(std::string_view path) {
  // Bytes are escaped one at a time, so a space becomes %20 and a two-byte UTF-8 letter becomes
  // two escapes. A "#" in a folder name turns into %23 and cannot be mistaken for the start of the
  // fragment. The loop variable is unsigned because isalnum is undefined for negative values.
  std::string address = "file://";
  for (const unsigned char character : path) {
    if (std::isalnum(character) || std::string_view("/-._~").find(static_cast<char>(character)) != std::string::npos) {
      address += static_cast<char>(character);
    } else {
      address += fmt::format("%{:02X}", character);
    }
  }
  return address;
}

const StringTable kStrings{
    {"NoAddressError", "This page has no address. Set ^1 to one that begins with https://.",
     "このページのアドレスがありません。^1 に https:// で始まるアドレスを設定してください。"},
    {"NoBrowserError", "No browser could be started for ^1.", "^1 を開くブラウザーを起動できませんでした。"},
    {"NoPageError", "The page ^1 could not be written: ^2.", "ページ ^1 を書き込めませんでした: ^2。"},
};

class BrowserUtils final : public CKvUnknown<IBrowserUtils> {
 public:
  using CKvUnknown::CKvUnknown;

  void OpenPage(Site site, const std::string& path) const override {
    const char* setting = site == Site::kHelp ? "FOLVANE_HELP_URL" : "FOLVANE_FONT_PAGE_URL";
    const std::string base = os::GetEnvironment(setting).value_or("");
    // An unset variable and an empty one are treated alike.
    if (base.empty()) return OpenOwnPage(site, setting, path);
    // The alert names the variable rather than its value, since the variable is what the user has
    // to change.
    if (!base.starts_with("https://") && !base.starts_with("http://"))
      return Complain("NoAddressError"_key.With({setting}));
    // No separator is put between the two, so the base must end in a slash or the path begin with
    // one.
    if (!os::OpenInBrowser(base + path)) Complain("NoBrowserError"_key.With({base + path}));
  }

 private:
  /// Written again each time, into the data folder, so that it always matches this version.
  static void OpenOwnPage(Site site, const char* setting, const std::string& path) {
    const bool help = site == Site::kHelp;
    const std::string folder = os::RoamingFolder() + "/Pages";
    const std::string file = folder + (help ? "/help.html" : "/fonts.html");
    // The body is picked at run time, so its format string is checked only when this runs: a
    // misspelt field throws here instead of failing the build. Literal braces in the head and
    // bodies have to be doubled.
    const std::string page =
        fmt::format(fmt::runtime(kPageHead), fmt::arg("title", help ? "Type 1 fonts" : "Add fonts")) +
        fmt::format(fmt::runtime(help ? kHelpPage : kFontPage), fmt::arg("setting", setting)) + std::string(kPageTail);
    // The folder has to exist before the file can be written into it.
    if (const std::error_code error = os::CreateDirectories(folder); error)
      return Complain("NoPageError"_key.With({file, error.message()}));
    if (const std::error_code error = os::WriteFileAtomically(file, page); error)
      return Complain("NoPageError"_key.With({file, error.message()}));
    // The path travels in the fragment, where the page's script picks it up. With "/Ligatures" the
    // address ends in "#/Ligatures" and the page shows "About: Ligatures".
    const std::string address = FileAddress(file) + (path.empty() ? "" : "#" + path);
    if (!os::OpenInBrowser(address)) Complain("NoBrowserError"_key.With({address}));
  }

  /// Once the click is over, because an alert runs the event loop.
  static void Complain(const KvString& message) {
    // The message is captured by value, because the caller's temporary is gone by the time the
    // alert is shown.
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
