#pragma once

#include <cstdint>

// The user's favourite families, which the service keeps. Any thread.
namespace vl {

class FontFamily;
class FontManager;

/// The pages to ask for. The count is the service's word, so there is a limit.
std::uint64_t CountFavoritePages(std::uint64_t families);

/// Asks for their number and then for each page of them, and marks the families. It never clears a mark.
void GetFavoriteFamilies(FontManager& manager);

/// Tells the service of a mark that has just changed. While a fatal error stands, the change is undone.
void SendFavorite(FontManager& manager, FontFamily& family, bool favorite);

}  // namespace vl
