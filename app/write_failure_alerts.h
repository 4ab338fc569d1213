#pragma once

#include <string>
#include <system_error>

#include "folvane/object/string.h"

/// What the user is told when the data folder cannot be written (`os::OnFolderNotWritable`): what went wrong, what
/// it costs and what to do. The one text for it, for whoever else finds such a folder.
KvString NotWritableMessage(const std::string& dataFolder, const std::error_code& error);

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
