#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "folvane/text/text_model.h"

// Characters that display something else.
inline constexpr char32_t kFootnoteMarker = 0x04;
inline constexpr char32_t kPageNumber = 0x18;
inline constexpr char32_t kSectionMarker = 0x19;

// Characters that hold a place for something that is no text.
inline constexpr char32_t kTableAnchor = 0x16;
inline constexpr char32_t kTableContinued = 0x17;
inline constexpr char32_t kHiddenMarker = 0xFEFF;    ///< An index entry, a bookmark or an end of a hyperlink.
inline constexpr char32_t kAnchoredObject = 0xFFFC;  ///< A picture or a frame that moves with the text.

namespace TextChar {

/// Whether the host reserves the character for one of the uses above: it is no part of what the text says.
bool IsQ7SpecificChar(char32_t character);

}  // namespace TextChar

/// What one of those displays. The document has one page, and neither sections nor footnotes.
constexpr std::u32string_view ExpandSpecialChar(char32_t character) { return character == kPageNumber ? U"1" : U""; }

namespace composer {
enum : std::int32_t { kParagraph = 0, kWorldReadyParagraph = 0x2078, kWorldReadySingleLine = 0x2079 };
}

namespace attr {
inline constexpr AttributeKey<std::int32_t> kComposer{0x1B0C};
}

namespace UnicodeClass {

bool IsAnyNumber(char32_t character);

/// It shows nothing.
bool IsIgnoredCharacter(char32_t character);
bool IsRightToLeft(char32_t character);

}  // namespace UnicodeClass

/// By the first letter of the story's first paragraph.
bool IsComposedRightToLeft(const ITextModel& story);

/// Null when the font of the run is not installed.
FontPtr QueryFaceOf(const AttributeRun& run);

/// A font at the size at which its line fits a box.
struct FittedFont {
  FontInstance instance;
  KvReal baseline = 0;  ///< From the top of the box.
};

/// What a font can make of characters, whatever their formatting. A utility.
class IGlyphUtils : public IKvUnknown {
 public:
  static constexpr KvIID kIID{0xCA1A};

  /// The character's own glyph, the outputs of aalt in order, then those of salt, the stylistic sets, the character
  /// variants, swsh and titl; each once. Those of its capital when that is what `shown` is.
  virtual std::vector<GlyphID> CollectAlternates(const FontPtr& face, char32_t character, GlyphID shown) const = 0;

  /// The glyphs of the text with one feature switched on.
  virtual std::vector<GlyphID> ApplyFeature(const FontPtr& face, std::u32string_view text,
                                            std::string_view tag) const = 0;

  virtual FittedFont FitFont(const FontPtr& face, KvReal box) const = 0;
};
