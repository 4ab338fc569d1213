/*
 * Brings the host up around one data folder, puts a story in its window and plays scripts against
 * it. The constructor loads the plug-in, makes the cloud driver, starts the session and then the
 * cloud, and only then makes the desktop, the story and the workspace. The destructor closes the
 * windows and the workspace while the members still exist. Both forms of `Play` end in a
 * `ScriptPlayer` that the desktop runs.
 */
#include "app/application.h"

#include <filesystem>
#include <sstream>

#include "app/script_player.h"
#include "app/workspace.h"
#include "folvane/fontmenu/font_menu_prefs.h"
#include "folvane/object/data.h"
#include "folvane/object/event_loop.h"
#include "folvane/object/timer.h"
#include "folvane/text/selection.h"
#include "folvane/ui/window.h"
#include "os/controls.h"
#include "os/process.h"
#include "plugin/ids.h"

namespace {

constexpr std::u32string_view kWelcomeText =
    U"Typesetting is the craft of giving language a durable, visible form. A well-set page is quiet: the reader "
    U"notices the words, and never the 1,001 small decisions behind them.\r"
    U"Select a word and change its font, size or spacing in the Character panel. Select a single letter to see its "
    U"alternates, or try the fractions and ordinals in 1/2 cup on the 21st.";

std::string DefaultPlugInFile() {
  return std::filesystem::path(os::ModulePath(reinterpret_cast<const void*>(&GetExecutionContextSession)))
      .replace_filename("libcharpanel.so");
}

void OpenWelcomeStory() {
  const Ref selection = QuerySelection<ITextSelection>();
  CmdUtils::ProcessCommand(selection->QueryStory()->ReplaceCmd({}, std::u32string(kWelcomeText)));
  selection->SelectText({});
  // Otherwise an undo could take away the welcome text itself.
  QuerySession<IUndoHistory>()->Clear();
}

}  // namespace

Application::Application(ApplicationOptions options)
    : options_(std::move(options)),
      session_(options_.dataFolder, options_.locale),
      writeFailures_(options_.dataFolder) {
  session_.LoadPlugIn(HostSession::OpenPlugIn(options_.plugInFile.empty() ? DefaultPlugInFile() : options_.plugInFile),
                      kCharPanelPluginID);
  // Made before the session starts, because its constructor tells the font manager which folders
  // to leave out and which are synced.
  cloud_.emplace(options_.cloudFontFolder, !options_.offline);
  session_.Start();
  UtilsBoss::QueryUtils<IBoolData>(kAlternateLayoutIID)->Set(options_.alternateLayout);
  // No desktop exists yet: an account problem found here is shown through `RunLater`, and the
  // redraw listeners test for a desktop first.
  cloud_->Start();
  desktop_ = std::make_shared<qynui::Desktop>(kInitialSize, options_.scale);
  OpenWelcomeStory();
  QuerySession<Workspace>()->Open(*desktop_);
}

Application::~Application() {
  desktop_->CloseAllWindows();
  QuerySession<Workspace>()->Close();
  event_loop::DropPostedWork();
}

void Application::Play(std::string_view script, const std::string& name, std::ostream& output) {
  std::istringstream lines{std::string(script)};
  Play(
      [&]() -> std::optional<std::string> {
        // A blank line comes back as an empty string; only the end of the text answers none, so an
        // empty script ends at the first call.
        std::string line;
        return std::getline(lines, line) ? std::optional(line) : std::nullopt;
      },
      name, output);
}

void Application::Play(LineSource nextLine, const std::string& name, std::ostream& output) {
  ScriptPlayer player(*this, std::move(nextLine), name, output);
  desktop_->Run(player);
  // A script's failure is raised only here, after the desktop's loop has ended.
  player.ThrowIfFailed();
}
