#pragma once

#include <string>

namespace vl {

class FontManager;

/// Turns the catalogue of the used-fonts mode, one short record per font, into the lookup tables. An empty answer
/// stands for the stored copy. Any thread.
void ReceivedAllFontsInfo(FontManager& manager, std::string answer);

}  // namespace vl
