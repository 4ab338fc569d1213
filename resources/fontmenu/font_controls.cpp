#include "folvane/widgets/resource.h"
#include "fontmenu/views.h"

namespace {

const ViewTable kViews{
    {kPanelFontStyleView, {.frame = KvRect::At({}, kPanelFontRowSize)}},
    {kStripFontControlsView, {.frame = KvRect::At({}, kStripFontControlsSize)}},
    {kDialogFontControlsView, {.frame = KvRect::At({}, kDialogFontControlsSize)}},
    {kFindFontControlsView, {.frame = KvRect::At({}, kDialogFontControlsSize)}},
};

}  // namespace
