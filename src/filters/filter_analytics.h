#pragma once

#include "filter_table.h"
#include "folvane/fontmenu/velloc_utils.h"

/// Reports that the user switched a filter. One without a name for analytics is not reported.
inline void LogFilterSwitch(const IFontFilterManager& filters, FilterID id, bool on) {
  const std::string name(InfoOf(id).analytics);
  if (name.empty()) return;
  IVellocUtils::Get()->LogAnalytics(filters.IsFilterActive(FilterID::kExploreTab) ? "ExploreTab" : "FindTab",
                                    name + (on ? "Applied" : "Removed"));
}
