#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "folvane/fonts/font.h"
#include "folvane/object/unknown.h"
#include "os/clock.h"

// What the installed fonts look like. The host measures the font files in the background, soon after it starts
// or when first asked, and keeps the results between runs. No question here opens a file or waits.

/// Broadcast on the session under `IFontClassifier::kIID` when the answers of this file have changed.
inline constexpr ClassID kFontTraitsChangedMsg = NamedID("FontTraitsChanged");

/// The number of a class's bit in a class mask.
enum class FontClass : std::uint32_t {
  kBlackletter,
  kDecorative,
  kHandwritten,
  kMonospaced,
  kSansSerif,
  kScript,
  kSerif,
  kSlabSerif,
};

constexpr std::uint32_t MaskOf(FontClass fontClass) { return 1U << ToNumber(fontClass); }

/// One face, in steps, so that "regular" is an exact value.
struct FontTraits {
  static constexpr int kUnknown = -1;

  static constexpr int kRegularWeight = 400;
  static constexpr int kRegularWidth = 500;
  static constexpr int kLowXHeight = 300, kRegularXHeight = 400, kHighXHeight = 500;
  static constexpr int kLowContrast = 600, kRegularContrast = 700, kHighContrast = 800;
  static constexpr int kStandardCapitals = 200, kCapitalsOnly = 300;
  static constexpr int kLowercaseFigures = 200, kUppercaseFigures = 300;

  int weight = kUnknown;  ///< 100 to 900.
  int width = kUnknown;   ///< 100 to 900.
  int xHeight = kUnknown;
  int contrast = kUnknown;
  int capitalStyle = kUnknown;
  int figureStyle = kUnknown;
  std::optional<os::WallTimePoint> added;  ///< When the font was first seen here.
};

/// On the session.
class IFontClassifier : public IKvUnknown {
 public:
  static constexpr KvIID kIID{0x3E1D};

  /// False until the installed fonts have been measured.
  virtual bool IsReady() = 0;

  /// 0 for a family without a class.
  virtual std::uint32_t GetClassMask(const IFontFamily& family) = 0;

  /// What has not been measured yet is unknown.
  virtual FontTraits GetTraits(const IKvFont& font) = 0;
};

/// On the session.
class IFontSimilarity : public IKvUnknown {
 public:
  static constexpr KvIID kIID{0x3E1E};

  virtual bool IsReady() = 0;

  /// The nearest face of each of the other families that look most like the font, the most similar first.
  virtual std::vector<FontPtr> GetSimilarFonts(const KvString& fontName) = 0;
};
