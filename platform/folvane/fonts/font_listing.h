#pragma once

#include <optional>
#include <string>
#include <vector>

#include "folvane/fonts/font.h"

class Face;

/// Every scalable face that Fontconfig knows, from its cache.
std::vector<IKvFont::Info> ListSystemFonts();

/// The faces of every font file in a folder, whatever the files are called. Damaged files are skipped.
std::vector<IKvFont::Info> ListFontFolder(const std::string& folder);

std::optional<IKvFont::Info> DescribeFace(const Face& face);
