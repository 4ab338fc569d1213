#pragma once

#include "folvane/object/ids.h"

inline constexpr WidgetID kCharPanelWidgetID{0x6915};
