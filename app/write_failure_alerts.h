#pragma once

#include <string>

/// Tells the user through an alert, once each while it lives, when a write first finds the disk full or the data
/// folder not writable, and when something in the data folder first cannot be read for a missing permission. The
/// alert opens from the event loop, whichever thread wrote or read. Made once the host has set the data folder.
class WriteFailureAlerts {
 public:
  explicit WriteFailureAlerts(const std::string& dataFolder);
  ~WriteFailureAlerts();
  WriteFailureAlerts(const WriteFailureAlerts&) = delete;
  WriteFailureAlerts& operator=(const WriteFailureAlerts&) = delete;
};

/// Tells the user through an alert of everything that is set aside while it lives because it stood in the place of
/// one of the data folder's own names: one alert tells of all that was set aside before it opens. The alert opens
/// from the event loop, whichever thread set it aside. Made before the host makes its folders.
class SetAsideAlerts {
 public:
  SetAsideAlerts();
  ~SetAsideAlerts();
  SetAsideAlerts(const SetAsideAlerts&) = delete;
  SetAsideAlerts& operator=(const SetAsideAlerts&) = delete;
};
