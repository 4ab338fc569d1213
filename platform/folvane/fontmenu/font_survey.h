#pragma once

#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <unordered_map>
#include <vector>

#include "folvane/fontmenu/font_measures.h"

/// What is known about the looks of the fonts that were installed at one moment. Immutable.
class FontSurvey {
 public:
  struct Face {
    FontPtr font;
    std::uint32_t classMask = 0;  ///< Its family's.
    FontTraits traits;
    std::optional<FontLook> look;  ///< None without letters to compare.
  };

  /// Measures the files that the record at `recordPath` lacks or that have changed, and brings the record up to date.
  /// Any thread. Nothing when stopped; what was measured until then is kept for the next time.
  static std::optional<FontSurvey> Take(std::span<const FamilyPtr> families, const std::string& recordPath,
                                        const std::stop_token& stop);

  FontSurvey() = default;
  FontSurvey(FontSurvey&&) = default;  ///< A copy would point into the original.

  /// Null for a font that was not installed then.
  const Face* Find(const IKvFont& font) const;

  /// The nearest face of each other family, the nearest first.
  std::vector<FontPtr> NearestTo(const IKvFont& font, std::size_t limit) const;

 private:
  std::vector<std::vector<Face>> families_;
  std::unordered_map<const IKvFont*, const Face*> faces_;
};
