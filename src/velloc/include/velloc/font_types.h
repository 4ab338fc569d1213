#pragma once

#include <cstdint>
#include <functional>

#include "velloc/status.h"

namespace vl {

class VLFont;
class VLFontFamily;
class VLFontSet;

enum class VLLanguage : std::uint32_t { kDefault, kJapanese };

enum class VLFontType : std::uint32_t { kOther, kOpenType, kTrueType };

enum class VLFontSyncStatus : std::uint32_t { kNotSynced, kSyncing, kSynced, kUnsyncing };

enum class VLFamilySyncStatus : std::uint32_t { kNotSynced, kSyncing, kPartlySynced, kSynced, kUnsyncing };

/// The kind of change that a font callback reports.
enum class VLFontDictStatus : std::uint32_t {
  kAdded = 1,  ///< The font's engine dictionary can be had.
  kRemoved,    ///< It has left a cache.
  kSynced,
  kUnsynced,
  kFailed,  ///< The error says why.
};

enum class VLFontOperationMode : std::uint32_t {
  kFetch,     ///< Take the font from the cache, or else download it.
  kFindOnly,  ///< Fetch nothing.
  kDownload,  ///< Download without looking at the cache.
};

enum class VLTaskPriority : std::uint32_t { kLow, kNormal, kHigh };

enum class VLFontUseOperation : std::uint32_t { kOpen, kApply, kClose };

enum class VLPurgeKind : std::uint32_t {
  kDisk,
  kMemory,
  kMemoryAndDisk,  ///< With the pinned fonts.
  kEverything,     ///< The user's whole cache folder, catalogue included.
};

// What the catalogue's tags say about a font. `kAny` is a font without such a tag, or a filter without the demand.

enum class VLFontClassification : std::uint32_t {
  kAny,
  kSansSerif,
  kSerif,
  kSlabSerif,
  kScript,
  kBlackletter,
  kMonospaced,
  kHandmade,
  kDecorative,
};
enum class VLFontWeight : std::uint32_t { kAny, kLight, kRegular, kHeavy };
enum class VLFontWidth : std::uint32_t { kAny, kCondensed, kRegular, kExpanded };
enum class VLFontXHeight : std::uint32_t { kAny, kLow, kRegular, kHigh };
enum class VLFontContrast : std::uint32_t { kAny, kLow, kRegular, kHigh };
enum class VLFontCapitals : std::uint32_t { kAny, kUpperAndLowerCase, kCapitalsOnly };
enum class VLFontNumerals : std::uint32_t { kAny, kUpperCase, kLowerCase };

/// A value outside its enumeration demands nothing.
struct VLFontFilterCriteria {
  VLFontClassification classification{};
  VLFontWeight weight{};
  VLFontWidth width{};
  VLFontXHeight xHeight{};
  VLFontContrast contrast{};
  VLFontCapitals capitals{};
  VLFontNumerals numerals{};
  bool favoritesOnly = false;
  bool recentOnly = false;
  bool syncedOnly = false;
};

// Callbacks run on whichever thread made the change, the caller's own included, and may call the library.
// While it is paused, set and family notifications are lost and font notifications wait.

/// A new catalogue was loaded. An empty set announces that the old one is being dropped.
using VLFontSetCallback = std::function<bool(void* userData, VLFontSet fontSet)>;
using VLFontFamilyCallback = std::function<bool(void* userData, int index, VLFontFamily family, const VLError& error)>;
using VLFontCallback =
    std::function<bool(void* userData, int index, VLFont font, const VLError& error, const VLFontDictStatus& status)>;
using VLFontRequestDictCallback = std::function<bool(void* userData, VLFont font, bool flag, const VLError& error)>;

}  // namespace vl
