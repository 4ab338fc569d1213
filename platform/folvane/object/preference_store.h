#pragma once

#include <string>

#include "folvane/object/preference_file.h"
#include "folvane/object/timer.h"

/// Keeps the persistent implementations of one boss in a file. Problems are warnings on standard error.
class PreferenceStore {
 public:
  /// Reads the file into the boss. Without one, or with a damaged one, the defaults stand. A file that exists but
  /// cannot be read is left alone: the defaults stand and nothing is saved over it.
  PreferenceStore(Ref<IKvUnknown> preferences, std::string path);

  /// Writes what is still unsaved.
  ~PreferenceStore();

  /// Saves a moment later, so that a burst of changes is written once.
  void NoteChange();

 private:
  void Load();
  void Convert();
  void Save();

  Ref<IKvUnknown> preferences_;
  std::string path_;
  PreferenceFile file_;  ///< Also holds the records of plug-ins that are not loaded, which are kept.
  Timer saveTimer_;
  bool unsaved_ = false;
  bool keepFile_ = false;
};
