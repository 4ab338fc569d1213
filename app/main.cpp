/*
 * Turns the command line into `ApplicationOptions` and runs the application in one of two ways:
 * with a window for the user, or playing a script file to its end without one. Failures arrive in
 * `main` as exceptions, which are printed to the error stream and give exit code 1.
 */
#include <CLI/CLI.hpp>

#include <iostream>

#include "app/application.h"
#include "app/sdl_window.h"
#include "os/file_system.h"
#include "os/memory.h"
#include "os/process.h"

namespace {

/// A script is typed by a person; anything longer is no script.
constexpr std::uint64_t kLargestScript = 16 << 20;

void Run(const ApplicationOptions& options, const std::string& scriptFile) {
  if (scriptFile.empty()) {
    Application application(options);
    // Declared after the application, so that it ends first, while the desktop that it was given
    // still exists.
    SdlWindow window(application.GetDesktop());
    application.GetDesktop().Run(window);
    return;
  }
  const auto script = os::ReadFile(scriptFile, kLargestScript);
  if (!script) throw std::runtime_error("cannot read the script " + scriptFile);
  // The temporary application lives until `Play` returns or throws, so its destructor has run
  // before `main` prints an error.
  Application(options).Play(*script, scriptFile);
}

}  // namespace

int main(int argc, char** argv) try {
  os::StartHeapInLargePages();
  ApplicationOptions options{.dataFolder = os::RoamingFolder()};
  std::string scriptFile;
  std::string locale = "en";

  CLI::App commandLine("The stand-in Folvane, with the Character panel plug-in");
  commandLine.add_option("--script", scriptFile, "Play a script instead of opening the window");
  commandLine.add_option("--data-dir", options.dataFolder, "Preferences, caches, service and sync folders")
      ->capture_default_str();
  commandLine.add_option("--cloud-fonts", options.cloudFontFolder, "The fonts that the cloud service offers")
      ->check(CLI::ExistingDirectory);
  commandLine.add_option("--locale", locale, "ja adds the CJK controls")->check(CLI::IsMember({"en", "ja"}));
  commandLine.add_flag("--offline", options.offline, "Start without a network");
  commandLine.add_flag("--alternate-layout", options.alternateLayout, "The narrow font popup, without previews");
  commandLine
      .add_option("--scale", options.scale,
                  "Pixels to the unit, as on a screen of high density: 1.5 or 2 draws everything that much larger and "
                  "finer; a script's coordinates stay in units")
      ->check(CLI::Range(1.0, 4.0))
      ->capture_default_str();
  commandLine.add_option("--picture-dir", options.pictureFolder, "Where a script's screenshots go");
  commandLine.add_option("--plug-in", options.plugInFile, "The library to load");
  // Returns from `main` by itself for a wrong argument or a request for help, with the parser's
  // own exit code, so neither reaches the handler below.
  CLI11_PARSE(commandLine, argc, argv);

  // The parser has refused anything but "en" and "ja", and "en" keeps the default locale.
  if (locale == "ja") options.locale = {KvLocaleId::FeatureSet::kCJK, KvLocaleId::Language::kJapanese};
  Run(options, scriptFile);
  return 0;
} catch (const std::exception& error) {
  std::cerr << error.what() << '\n';
  return 1;
}
