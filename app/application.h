#pragma once

#include <iostream>
#include <memory>
#include <string>
#include <string_view>

#include "app/cloud_driver.h"
#include "app/script_player.h"
#include "app/write_failure_alerts.h"
#include "folvane/object/host_session.h"
#include "folvane/ui/desktop.h"
#include "os/controls.h"

struct ApplicationOptions {
  std::string dataFolder;
  std::string plugInFile;  ///< By default the library beside the host's own.
  KvLocaleId locale;
  std::string cloudFontFolder;  ///< What the cloud service offers; by default the packaged fonts.
  bool offline = false;
  bool alternateLayout = false;     ///< The narrow font popup, without previews.
  double scale = 1;                 ///< Pixels to the unit, as on a screen of high density.
  std::string pictureFolder = ".";  ///< Where screenshots with a relative path go.
};

/// The stand-in application: the host with the plug-in loaded, and the main window with a story in it.
/// One at a time. Failures throw `std::runtime_error` with a message for the user.
class Application {
 public:
  static constexpr KvPoint kInitialSize{1280, 800};

  explicit Application(ApplicationOptions options);
  ~Application();

  const ApplicationOptions& GetOptions() const { return options_; }
  qynui::Desktop& GetDesktop() const { return *desktop_; }
  CloudDriver& GetCloud() { return *cloud_; }  // NOLINT(bugprone-unchecked-optional-access): set by the constructor

  /// Plays a script to its end, which also closes whatever modal window it left open. `name` is for messages.
  void Play(std::string_view script, const std::string& name = "script", std::ostream& output = std::cout);

  /// The same for a script that is made up as it goes.
  void Play(LineSource nextLine, const std::string& name, std::ostream& output);

 private:
  /// What the clocks were moved on by while the application lived, as by a script's skips, ends with it and so never
  /// reaches the next one in the same process. First, so that it ends after everything that the application runs.
  os::WallClockScope skippedTime_;
  ApplicationOptions options_;
  SetAsideAlerts setAside_;
  HostSession session_;
  WriteFailureAlerts writeFailures_;
  std::optional<CloudDriver> cloud_;
  std::shared_ptr<qynui::Desktop> desktop_;
};
