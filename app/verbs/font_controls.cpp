/*
 * Adds the verb that switches the preview in the font menu's preferences, refusing any word but on
 * and off.
 */
#include "app/script_player.h"
#include "folvane/fontmenu/font_menu_prefs.h"

namespace {

void FontPreview(ScriptPlayer&, const Words& arguments) {
  if (arguments[0] != "on" && arguments[0] != "off") throw ScriptError("usage: font-preview on or font-preview off");
  ChangeFontMenuPrefs([&](FontMenuValues& values) { values.preview = arguments[0] == "on"; });
}

const VerbTable kVerbs{{"font-preview", "STATE", FontPreview}};

}  // namespace
