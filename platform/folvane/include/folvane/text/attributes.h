/*
 * Binds text attributes to typed keys and names the values that stand for a state instead of a
 * quantity. A key joins a class identifier to the C++ type of the value: an Attribute built with
 * it stores that variant alternative, and reading with the same key, through Attribute::Get or
 * AttributeRun::operator[], asks for that type again. An AttributeBossList holds one attribute of
 * a class, so two keys with the same number would replace each other's values. The definitions at
 * the end pair script names with initial attributes.
 */
#pragma once

#include <span>
#include <string_view>

#include "folvane/text/attribute.h"

// Values with a meaning of their own.
inline constexpr KvReal kAutoLeading = -1;
// Marks a kerning value that is no distance, so compare with it before any arithmetic: taken as em
// at 12 points, it would come out as 1.2e9 points.
inline constexpr KvReal kKernByMethod = 1e8;
inline constexpr KvReal kAutoStroke = -9999;
inline constexpr KvReal kAutoAki = -1;
// Zero cannot mean none, because glyph 0 is a real glyph, the one a font shows for missing
// characters.
inline constexpr std::int32_t kNoGlyphOverride = -1;

namespace caps {
// Unscoped with a fixed std::int32_t base, so an enumerator goes straight into an integer
// attribute: caps::kAllCaps is stored as 2. The order fixes the numbers, and inserting one in the
// middle shifts those behind it.
enum : std::int32_t { kNormal, kSmallCaps, kAllCaps, kSmallCapsFromCaps };
}

namespace position {
enum : std::int32_t { kNormal, kSuperscript, kSubscript, kOTSuperior, kOTInferior, kOTNumerator, kOTDenominator };
}

namespace figures {
// The default comes last, as 4; a zero means tabular lining.
enum : std::int32_t { kTabularLining, kProportionalOldstyle, kProportionalLining, kTabularOldstyle, kDefault };
}

namespace stroke {
enum : std::int32_t { kSolid, kDouble, kDashed, kDotted, kWavy };
}

namespace swatch {
inline constexpr UID kNone{0};
inline constexpr UID kTextColor{1};
}  // namespace swatch

// The kerning methods: providers of `IKerningMethod::kService`.
inline constexpr ClassID kMetricsKerningBoss = NamedID("MetricsKerningBoss");
inline constexpr ClassID kOpticalKerningBoss = NamedID("OpticalKerningBoss");
inline constexpr ClassID kRomanOnlyKerningBoss{0x3E65};
inline constexpr ClassID kManualKerningBoss{0x221};

/// Lengths are in points, scales are factors.
namespace attr {

// Font
inline constexpr AttributeKey<UID> kFontFamily{0x1B2B};
inline constexpr AttributeKey<KvString> kFontStyle{0x1B02};
inline constexpr AttributeKey<DesignVector> kDesignAxes{NamedID("DesignAxes")};  ///< Empty for those of the style.
inline constexpr AttributeKey<KvReal> kPointSize{0x1B03};
inline constexpr AttributeKey<KvReal> kLeading{0x1B1B};
inline constexpr AttributeKey<KvReal> kAutoLeadingFactor{0x1B1A};

// Spacing and shape
inline constexpr AttributeKey<KvReal> kKerning{0x1B13};  ///< In em, after the character.
// Holds the class of a provider, such as kOpticalKerningBoss, and is therefore read as a ClassID,
// not as a number.
inline constexpr AttributeKey<ClassID> kKerningMethod{0x1B07};
inline constexpr AttributeKey<KvReal> kTracking{0x1B0B};  ///< In em.
inline constexpr AttributeKey<KvReal> kHorizontalScale{0x1B06};
inline constexpr AttributeKey<KvReal> kVerticalScale{0x1B15};
inline constexpr AttributeKey<KvReal> kBaselineShift{0x1B10};
inline constexpr AttributeKey<KvReal> kSkew{0x1B4B};      ///< In degrees.
inline constexpr AttributeKey<KvReal> kRotation{0x4267};  ///< In degrees.
inline constexpr AttributeKey<std::int32_t> kCapitalMode{0x1B11};
inline constexpr AttributeKey<std::int32_t> kPosition{0x1B3C};
inline constexpr AttributeKey<bool> kLigatures{0x1B08};
inline constexpr AttributeKey<bool> kNoBreak{0x1B24};
inline constexpr AttributeKey<KvReal> kOutlineWeight{0x1B0A};  ///< Negative for none.
inline constexpr AttributeKey<UID> kOutlineColor{0x1B01};

// OpenType
inline constexpr AttributeKey<bool> kOrdinals{0x1B6C};
inline constexpr AttributeKey<bool> kFractions{0x1B6D};
inline constexpr AttributeKey<bool> kDiscretionaryLigatures{0x1B6E};
inline constexpr AttributeKey<bool> kTitling{0x1B6F};
inline constexpr AttributeKey<std::int32_t> kStylisticAlternate{0x1B7A};  ///< Which alternate of salt.
inline constexpr AttributeKey<std::int32_t> kPositionalForm{
    0x1B81};  ///< General, automatic, initial, medial, final, isolated.
inline constexpr AttributeKey<bool> kSlashedZero{0x1B88};
// Sets 1 and 3 together are 2 + 8 = 10. Applying the attribute replaces the whole mask, so
// switching one set has to carry the other bits over. GetState with an Attribute compares the full
// number, so asking for 2 misses a value of 10; pass a predicate that tests the bit.
inline constexpr AttributeKey<std::int32_t> kStylisticSets{0x1B89};  ///< Bit k is set k.
inline constexpr AttributeKey<bool> kHistorical{0x1B8A};
inline constexpr AttributeKey<bool> kContextualAlternates{0x1B8C};
inline constexpr AttributeKey<bool> kSwash{0x1BCA};
inline constexpr AttributeKey<std::int32_t> kFigureStyle{0x1B2C};
inline constexpr AttributeKey<bool> kOverlapSwash{0x50F3C};
inline constexpr AttributeKey<bool> kStylisticAlternates{0x50F3D};
inline constexpr AttributeKey<bool> kJustificationAlternates{0x50F3E};
inline constexpr AttributeKey<bool> kStretchAlternates{0x50F3F};
// A glyph number counts within one font, so the same value picks another glyph after a change of
// font.
inline constexpr AttributeKey<std::int32_t> kGlyphOverride{
    NamedID("GlyphOverride")};  ///< Drawn for the character, whatever the features say.

// Underline
inline constexpr AttributeKey<bool> kUnderline{0x1B2A};
inline constexpr AttributeKey<UID> kUnderlineColor{0x1B8D};
inline constexpr AttributeKey<UID> kUnderlineGapColor{0x1B8E};
inline constexpr AttributeKey<bool> kUnderlineGapOverprint{0x1B8F};
// Half is 50 here, but 0.5 for the scales.
inline constexpr AttributeKey<KvReal> kUnderlineGapTint{0x1B90};  ///< In percent.
inline constexpr AttributeKey<KvReal> kUnderlineOffset{0x1B91};
inline constexpr AttributeKey<bool> kUnderlineOverprint{0x1B92};
inline constexpr AttributeKey<KvReal> kUnderlineTint{0x1B93};  ///< In percent.
inline constexpr AttributeKey<KvReal> kUnderlineWeight{0x1B94};
inline constexpr AttributeKey<std::int32_t> kUnderlineType{0x1B95};

// Strikethrough
inline constexpr AttributeKey<bool> kStrikeThrough{0x1B3D};
inline constexpr AttributeKey<UID> kStrikeThroughColor{0x1B96};
inline constexpr AttributeKey<UID> kStrikeThroughGapColor{0x1B97};
inline constexpr AttributeKey<bool> kStrikeThroughGapOverprint{0x1B98};
inline constexpr AttributeKey<KvReal> kStrikeThroughGapTint{0x1B99};  ///< In percent.
inline constexpr AttributeKey<KvReal> kStrikeThroughOffset{0x1B9A};
inline constexpr AttributeKey<bool> kStrikeThroughOverprint{0x1B9B};
inline constexpr AttributeKey<KvReal> kStrikeThroughTint{0x1B9C};  ///< In percent.
inline constexpr AttributeKey<KvReal> kStrikeThroughWeight{0x1B9E};
inline constexpr AttributeKey<std::int32_t> kStrikeThroughType{0x1B9D};

// CJK
inline constexpr AttributeKey<std::int32_t> kCharacterAlignment{0x1B3E};  ///< Valid on both strands.
inline constexpr AttributeKey<KvReal> kTsume{0x421D};
inline constexpr AttributeKey<KvReal> kAkiBefore{0x4222};  ///< In em.
inline constexpr AttributeKey<KvReal> kAkiAfter{0x4223};   ///< In em.
// This flag alone decides ITextAttributeSuite::HasRuby; a kRubyString without it does not count.
inline constexpr AttributeKey<bool> kRuby{0x422D};
inline constexpr AttributeKey<KvString> kRubyString{0x422E};
inline constexpr AttributeKey<std::int32_t> kKentenKind{0x4247};
inline constexpr AttributeKey<KvString> kKentenCharacter{NamedID("KentenCharacter")};  ///< The mark of the custom kind.
inline constexpr AttributeKey<bool> kTatechuyoko{0x425E};
inline constexpr AttributeKey<std::int32_t> kJidori{0x4263};
inline constexpr AttributeKey<bool> kWarichu{0x427D};
inline constexpr AttributeKey<bool> kHVKana{0x4294};
inline constexpr AttributeKey<bool> kProportionalMetrics{0x4295};
inline constexpr AttributeKey<bool> kRomanItalics{0x4296};
inline constexpr AttributeKey<bool> kScaleAffectsLineHeight{0x42A3};
inline constexpr AttributeKey<bool> kGridTracking{0x42A6};
inline constexpr AttributeKey<std::int32_t> kGlyphForm{0x42AD};

}  // namespace attr

// The attribute carries its own class and value type, so an entry needs no separate key.
struct AttributeDefinition {
  std::string_view name;  ///< As scripts call it.
  Attribute initial;      ///< A story supplies the font.
};

// The span owns nothing and its elements are const: copy an Attribute before calling SetNumber on
// it.
std::span<const AttributeDefinition> GetAttributeDefinitions();
