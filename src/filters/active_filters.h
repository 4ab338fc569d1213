#pragma once

#include "filters/filters.h"

/// The active list of the session preferences; empty without them.
FilterIDs GetActiveFilterList();

/// Stores the list through its command, whether or not it differs. Rebuilds nothing.
void RunSetActiveFilterListCommand(const IFontFilterManager& menu, FilterIDs ids);
