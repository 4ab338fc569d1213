#pragma once

#include <optional>
#include <span>
#include <vector>

#include "folvane/text/text_model.h"

struct GlyphEntry {
  GlyphID glyphID = 0;
  TextIndex textIndex = 0;  ///< Of the first character that the glyph stands for.

  bool operator==(const GlyphEntry&) const = default;
};

/// A utility.
class ITextUtils : public IKvUnknown {
 public:
  static constexpr KvIID kIID{0x28A};

  /// The glyphs of a range in visual order, shaped within its paragraphs, as if `overrides` were applied to it.
  /// Paragraph ends have none.
  virtual std::vector<GlyphEntry> ComposeGlyphs(const ITextModel& story, RangeData range,
                                                const AttributeBossList& overrides = {}) const = 0;

  /// In em, what `method` puts between the characters around `index`. None where there is no such pair in one font.
  virtual std::optional<KvReal> ComputePairKern(const ITextModel& story, TextIndex index, ClassID method) const = 0;
};

/// A way to kern. Its providers are listed with the manual method last.
class IKerningMethod : public IKvUnknown {
 public:
  static constexpr KvIID kIID = NamedID("IKerningMethod");
  static constexpr ServiceID kService{0x202};

  /// A translation key.
  virtual KvString GetName() const = 0;
};

struct Swatch {
  UID uid;
  KvString name;
  KvColor color;
};

struct StrokeType {
  std::int32_t id;
  KvString name;
  bool hasGaps;
};

/// The document's colours, beginning with the text colour and None.
std::span<const Swatch> GetSwatches();
std::span<const StrokeType> GetStrokeTypes();
