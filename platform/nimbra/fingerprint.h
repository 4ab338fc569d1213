#pragma once

#include <cstdint>
#include <string_view>

namespace nimbra {

/// A hash that stays the same from run to run (FNV-1a).
constexpr std::uint64_t Fingerprint(std::string_view bytes) {
  std::uint64_t hash = 0xcbf29ce484222325;
  for (const unsigned char byte : bytes) hash = (hash ^ byte) * 0x100000001b3;
  return hash;
}

}  // namespace nimbra
