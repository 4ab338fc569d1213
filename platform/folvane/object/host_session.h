#pragma once

#include <optional>
#include <string>
#include <vector>

#include "folvane/object/locale.h"
#include "folvane/object/plugin.h"
#include "folvane/object/preference_store.h"
#include "folvane/object/session.h"

/// The running host: its session, preferences and utilities, and its plug-ins. One at a time, on the main thread.
/// Failures throw `std::runtime_error` with a message for the user. A data folder that is there but cannot be written
/// is none: whoever waits for `os::OnFolderNotWritable` hears of it at a later write, which is refused as well.
class HostSession {
 public:
  explicit HostSession(const std::string& dataFolder, KvLocaleId locale = {});

  /// Shuts the services down, saves the preferences, and only then unloads the plug-ins.
  ~HostSession();

  /// Opens a library and answers its plug-in object, which is not loaded yet. The library is never closed.
  static IPlugIn& OpenPlugIn(const std::string& path);

  void LoadPlugIn(IPlugIn& plugIn, PluginID id);

  /// Reads the preferences and starts the `IStartupShutdown` providers. Call it after loading the plug-ins.
  void Start();

 private:
  friend IKvUnknown* GetExecutionContextSession();
  friend IKvUnknown* GetSessionPreferences();
  friend class UtilsBoss;

  Ref<IKvUnknown> session_;
  Ref<IKvUnknown> preferences_;
  Ref<IKvUnknown> utils_;
  std::optional<PreferenceStore> preferenceStore_;
  std::vector<Ref<IStartupShutdown>> started_;
  std::vector<IPlugIn*> plugIns_;
};
