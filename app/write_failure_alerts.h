#pragma once

#include <string>

/// Tells the user through an alert, once each while it lives, when a write first finds the disk full or the data
/// folder not writable. The alert opens from the event loop, whichever thread wrote. Made once the host has set the
/// data folder.
class WriteFailureAlerts {
 public:
  explicit WriteFailureAlerts(const std::string& dataFolder);
  ~WriteFailureAlerts();
  WriteFailureAlerts(const WriteFailureAlerts&) = delete;
  WriteFailureAlerts& operator=(const WriteFailureAlerts&) = delete;
};
