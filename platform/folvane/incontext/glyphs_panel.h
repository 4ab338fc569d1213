#pragma once

#include "folvane/widgets/control_view.h"

/// Opens the Glyphs panel near `anchor`. A press outside it or Escape closes it.
Ref<IControlView> OpenGlyphsPanel(const KvRect& anchor);
