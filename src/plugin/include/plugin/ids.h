#pragma once

#include "folvane/object/ids.h"

inline constexpr PluginID kCharPanelPluginID{0x6901};
