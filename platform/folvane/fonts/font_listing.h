#pragma once

#include <optional>
#include <string>
#include <vector>

#include "folvane/fonts/font.h"

class Face;

/// Every scalable face that Fontconfig knows, from its cache.
std::vector<IKvFont::Info> ListSystemFonts();

/// The faces of every font file in a folder, whatever the files are called. Damaged files, and files that cannot be
/// read, are skipped. None when the folder cannot be listed, which is never an empty folder; a missing folder is one.
std::optional<std::vector<IKvFont::Info>> ListFontFolder(const std::string& folder);

std::optional<IKvFont::Info> DescribeFace(const Face& face);
