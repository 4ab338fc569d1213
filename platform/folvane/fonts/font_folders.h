#pragma once

#include <string>
#include <vector>

#include "folvane/object/unknown.h"

/// Where the font manager looks, besides Fontconfig. On the session.
class IFontFolders : public IKvUnknown {
 public:
  static constexpr KvIID kIID = NamedID("IFontFolders");

  /// Fontconfig's fonts at or below these paths do not count as installed.
  virtual void Exclude(std::vector<std::string> paths) = 0;

  /// The fonts in these folders count as installed and synced. The folders must exist; they are watched, and each
  /// change is announced with `kFontsChangedMsg`.
  virtual void SetSyncFolders(std::vector<std::string> folders) = 0;
};
