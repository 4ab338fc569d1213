/*
 * Answers questions about fonts and characters for the text code: which other glyphs a font offers
 * for a character, what a feature makes of a text, which size fits a box, and what class a
 * character falls in. The methods of GlyphUtils open the face for each call and give an empty or
 * fallback answer when that fails. CollectAlternates first counts what a feature may offer and
 * then shapes the character once for each value, while ApplyFeature goes through the same
 * ShapeWith with a single value.
 */
#include "folvane/text/glyph_utils.h"

#include <fmt/core.h>
#include <hb-ot.h>
#include <unicode/uchar.h>

#include <cmath>

#include "folvane/fonts/face.h"
#include "folvane/fonts/font_mgr.h"
#include "folvane/object/boss_table.h"
#include "folvane/object/implementations.h"
#include "folvane/object/session.h"

namespace {

constexpr ImplementationID kGlyphUtilsImpl = NamedID("GlyphUtils");

const BossTable kBosses{{.addTo = kUtilsBoss, .with = {{IGlyphUtils::kIID, kGlyphUtilsImpl}}}};

// The order of the tags is also the order in which CollectAlternates finds its glyphs.
std::vector<hb_tag_t> AlternateFeatures() {
  constexpr int kStylisticSets = 20;
  constexpr int kCharacterVariants = 99;
  std::vector tags{TagOf("aalt"), TagOf("salt")};
  // A feature tag has four characters, so the number is padded to two digits: 7 gives ss07 here
  // and cv07 below.
  for (int k = 1; k <= kStylisticSets; ++k) tags.push_back(TagOf(fmt::format("ss{:02}", k)));
  for (int k = 1; k <= kCharacterVariants; ++k) tags.push_back(TagOf(fmt::format("cv{:02}", k)));
  tags.insert(tags.end(), {TagOf("swsh"), TagOf("titl")});
  return tags;
}

std::vector<GlyphID> ShapeWith(const Face& face, std::u32string_view text, hb_tag_t tag, std::uint32_t value) {
  const Owned<hb_buffer_t, hb_buffer_destroy> buffer(hb_buffer_create());
  hb_buffer_add_utf32(buffer.get(), reinterpret_cast<const std::uint32_t*>(text.data()), text.size(), 0, text.size());
  hb_buffer_guess_segment_properties(buffer.get());
  const hb_feature_t feature{tag, value, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END};
  hb_shape(face.Shaper(), buffer.get(), &feature, 1);

  unsigned count = 0;
  const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer.get(), &count);
  std::vector<GlyphID> glyphs;
  // After hb_shape the codepoint field holds a glyph number and no longer a character.
  for (const hb_glyph_info_t& info : std::span(infos, count)) glyphs.push_back(static_cast<GlyphID>(info.codepoint));
  return glyphs;
}

/// How many values of the feature can give the glyph different forms.
unsigned CountChoices(const Face& face, hb_tag_t tag, GlyphID glyph) {
  hb_face_t* tables = hb_font_get_face(face.Shaper());
  const Owned<hb_set_t, hb_set_destroy> lookups(hb_set_create());
  const hb_tag_t features[] = {tag, HB_TAG_NONE};
  hb_ot_layout_collect_lookups(tables, HB_OT_TAG_GSUB, nullptr, nullptr, features, lookups.get());
  // Only alternate substitutions report a count. A plain substitution reports none, yet still
  // needs one try with value 1, hence the start at one.
  unsigned choices = 1;
  for (hb_codepoint_t lookup = HB_SET_VALUE_INVALID; hb_set_next(lookups.get(), &lookup);)
    choices = std::max(choices, hb_ot_layout_lookup_get_glyph_alternates(tables, lookup, glyph, 0, nullptr, nullptr));
  return choices;
}

class GlyphUtils final : public CKvUnknown<IGlyphUtils> {
 public:
  using CKvUnknown::CKvUnknown;

  std::vector<GlyphID> CollectAlternates(const FontPtr& font, char32_t character, GlyphID shown) const override {
    const auto face = Face::Open(font);
    if (!face) return {};
    // Text in capitals shows the capital's glyph, so for an "a" shown as "A" the alternates of "A"
    // are collected.
    if (const char32_t capital = u_toupper(character); face->GlyphOf(capital) == shown) character = capital;
    const GlyphID own = face->GlyphOf(character);
    if (own == kMissingGlyph) return {};

    static const std::vector<hb_tag_t> tags = AlternateFeatures();
    std::vector alternates{own};
    for (const hb_tag_t tag : tags) {
      const unsigned choices = face->HasFeature(tag) ? CountChoices(*face, tag, own) : 0;
      // Value 0 would turn the feature off. With three choices the values 1, 2 and 3 are shaped.
      for (unsigned choice = 1; choice <= choices; ++choice) {
        const auto glyphs = ShapeWith(*face, {&character, 1}, tag, choice);
        // A result of several glyphs cannot stand in for one. The search also drops repeats, among
        // them the character's own glyph, which is first in the list.
        if (glyphs.size() == 1 && std::ranges::count(alternates, glyphs[0]) == 0) alternates.push_back(glyphs[0]);
      }
    }
    return alternates;
  }

  std::vector<GlyphID> ApplyFeature(const FontPtr& font, std::u32string_view text,
                                    std::string_view tag) const override {
    const auto face = Face::Open(font);
    return face ? ShapeWith(*face, text, TagOf(tag), 1) : std::vector<GlyphID>();
  }

  FittedFont FitFont(const FontPtr& font, KvReal box) const override {
    constexpr KvReal kTightestLine = 1.3;
    const auto face = Face::Open(font);
    const KvReal ascent = face ? face->Ascent() : 1;
    const KvReal descent = face ? std::abs(face->Descent()) : 0;
    // With a box of 26, an ascent of 0.8 and a descent of 0.2, the line counts as 1.3 and the size
    // is 20. The baseline then lies at (26 + 0.6 * 20) / 2 = 19, which centres the glyphs in the
    // box.
    const KvReal size = box / std::max(ascent + descent, kTightestLine);
    return {{font, size}, std::round((box + (ascent - descent) * size) / 2)};
  }
};
HOST_IMPLEMENTATION(GlyphUtils);

}  // namespace

// The mask joins decimal digits, letter numbers and other numbers, so the Roman numeral sign
// U+2167 counts as well as 5.
bool UnicodeClass::IsAnyNumber(char32_t character) { return (U_GET_GC_MASK(character) & U_GC_N_MASK) != 0; }

bool TextChar::IsQ7SpecificChar(char32_t character) {
  switch (character) {
    case kFootnoteMarker:
    case kTableAnchor:
    case kTableContinued:
    case kPageNumber:
    case kSectionMarker:
    case kHiddenMarker:
    case kAnchoredObject: return true;
    default: return false;
  }
}

bool UnicodeClass::IsIgnoredCharacter(char32_t character) {
  return u_iscntrl(character) || u_hasBinaryProperty(character, UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
}

bool UnicodeClass::IsRightToLeft(char32_t character) {
  const UCharDirection direction = u_charDirection(character);
  return direction == U_RIGHT_TO_LEFT || direction == U_RIGHT_TO_LEFT_ARABIC;
}

// The first letter decides, and digits or blanks before it have no say. The search stops at the
// first paragraph end, which the story must hold for the result to be readable.
bool IsComposedRightToLeft(const ITextModel& story) {
  const auto first =
      std::ranges::find_if(story.GetText(), [](char32_t c) { return c == kParagraphEnd || u_isalpha(c); });
  return UnicodeClass::IsRightToLeft(*first);
}

FontPtr QueryFaceOf(const AttributeRun& run) {
  return QuerySession<IFontMgr>()->QueryFace(run[attr::kFontFamily], run[attr::kFontStyle]);
}
