#pragma once

#include <string>

#include "catalogue/font_family.h"

// Activating fonts through the sync service. What the service answers matters only when it refuses: a font counts as
// synced when its file lies in the sync service's folders. Any thread.
namespace vl {

class FontManager;

/// Each posts the request for something whose status is a waiting one already. When the request cannot go out, the
/// status is settled from the folders.
void SyncFont(FontManager& manager, const FontPtr& font, bool sync);
void SyncFamily(FontManager& manager, const FontFamilyPtr& family, bool sync);

/// Gives a family the status that it had before a request, and settles its waiting fonts from the folders.
void UndoFamilySync(FontFamily& family, bool sync);

/// Nothing happens for a key that names no font. A file there that is not the font leaves it not synced, and its
/// clients hear that the engine could not make the font.
void UpdateFontSyncStatus(const std::string& key, bool fileExists);

/// Marks every font that lies in the folders as synced, but for one whose sync or unsync is under way.
void UpdateSyncedFonts();

}  // namespace vl
