/*
 * Names the numbers that the CJK text attributes store, for the boxes and menus that read and
 * write them.
 */
#pragma once

#include <cstdint>

#include "folvane/text/attributes.h"

namespace kenten {
// The order fixes the stored numbers, from 0 to 11, and `kKentenKindActions` counts by it, so a
// new kind shifts those after it.
enum : std::int32_t {
  kNone,
  kBlackSesame,
  kWhiteSesame,
  kFisheye,
  kBlackCircle,
  kSmallBlackCircle,
  kBullseye,
  kBlackTriangle,
  kWhiteTriangle,
  kWhiteCircle,
  kSmallWhiteCircle,
  kCustom,
};
}

namespace alignment {
enum : std::int32_t { kRomanBaseline, kEmCenter, kEmBottom, kEmTop, kICFBottom, kICFTop };
}

/// In em.
namespace aki {
inline constexpr KvReal kNone = 0;
inline constexpr KvReal kEighth = 1.0 / 8;
inline constexpr KvReal kQuarter = 1.0 / 4;
inline constexpr KvReal kThird = 1.0 / 3;
inline constexpr KvReal kHalf = 1.0 / 2;
inline constexpr KvReal kThreeQuarters = 3.0 / 4;
inline constexpr KvReal kFull = 1;
}  // namespace aki
