#pragma once

#include <map>

#include "folvane/fonts/font.h"

/// The design coordinates of the listed styles that are no named instance. The style observer that last rebuilt its
/// list fills it.
inline std::map<KvString, DesignVector>& StyleAxisTable() {
  static std::map<KvString, DesignVector> table;
  return table;
}

/// Any name with "MM" in it counts.
inline bool IsMultipleMasterName(const KvString& name) { return name.Contains("MM"); }
