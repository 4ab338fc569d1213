#include "folvane/widgets/resource.h"
#include "fontmenu/views.h"

namespace {

const ViewTable kViews{{kSearchableFontMenuView, {.frame = KvRect::At({}, kPanelFontRowSize)}}};

}  // namespace
