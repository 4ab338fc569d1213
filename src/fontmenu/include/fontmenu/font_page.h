#pragma once

#include <string>
#include <string_view>

/// A family's slug as one segment of an address, whatever the catalogue has put into it.
inline std::string EncodePathSegment(std::string_view slug) {
  constexpr std::string_view kUnreserved = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";
  constexpr std::string_view kHexDigits = "0123456789ABCDEF";
  if (slug == "." || slug == "..") return {};

  std::string segment;
  for (const char character : slug) {
    const auto byte = static_cast<unsigned char>(character);
    if (kUnreserved.find(character) != std::string_view::npos) {
      segment += character;
    } else {
      segment += {'%', kHexDigits[byte / kHexDigits.size()], kHexDigits[byte % kHexDigits.size()]};
    }
  }
  return segment;
}
