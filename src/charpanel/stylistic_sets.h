#pragma once

#include "folvane/object/unknown.h"

enum class ToggleResult { kDone, kNothingDone };

/// Flips stylistic set `set` in the sets that the panel of `widget` shows, and asks the panel's server to write them.
/// Nothing is done for a set outside 1 to 30, or where the panel has no sets.
ToggleResult ToggleStylisticSet(AnyInterface widget, int set);
