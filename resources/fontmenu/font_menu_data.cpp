// The data under the searchable font menu.

#include "folvane/fontmenu/filter_manager.h"
#include "folvane/fontmenu/find_list.h"
#include "folvane/fontmenu/searchable_drop_down.h"
#include "folvane/object/boss_table.h"
#include "folvane/object/command.h"
#include "folvane/object/observer.h"
#include "folvane/widgets/control_data.h"
#include "fontmenu/browsing_prefs.h"
#include "fontmenu/font_menu_utils.h"
#include "plugin/implementation_ids.h"

namespace {

// An entry with id defines a new boss from a parent, while one with addTo extends an existing
// boss. The font menu boss carries one tree data implementation under two interface IDs, so
// callers choose the complete or the shown tree by ID. searchable_menu.cpp adds more interfaces to
// the same boss.
const BossTable kBosses{
    {.id = kFontMenuBoss,
     .parent = kSearchableDropDownWidgetBoss,
     .with =
         {
             {IFontSource::kIID, kFontMenuSourceImpl},
             {IStringListControlData::kIID, kFontRowTextsImpl},
             {kCompleteFontTreeIID, kFontMenuTreeDataImpl},
             {kShownFontTreeIID, kFontMenuTreeDataImpl},
             {IKillerFindListData::kIID, kFontMenuTreeFindListDataImpl},
         }},
    {.addTo = kUtilsBoss, .with = {{IFontMenuUIUtils::kIID, kFontMenuUIUtilsImpl}}},
    {.addTo = kSessionPreferencesBoss, .with = {{IVisualFontBrowsingPrefs::kIID, kVisualFontBrowsingPrefsImpl}}},
};

}  // namespace
