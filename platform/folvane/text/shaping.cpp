/*
 * Turns attributed text into glyphs with advances and offsets in em. Shape joins neighbouring runs
 * of equal ShapingStyle and gives each stretch to Shaper::Add, which opens a face, cuts the
 * stretch into items and shapes them one by one. Shaper refills one HarfBuzz buffer for each item
 * and carries the script from one to the next, so stretches must come in text order. Optical
 * kerning changes the advances after HarfBuzz is done.
 */
#include "folvane/text/shaping.h"

#include <unicode/uchar.h>

#include <algorithm>

#include "folvane/fonts/font_mgr.h"
#include "folvane/object/session.h"
#include "folvane/text/features.h"
#include "folvane/text/glyph_utils.h"

namespace {

/// What must be equal for two runs to be shaped as one, so that colour or underline never breaks a ligature.
struct ShapingStyle {
  explicit ShapingStyle(const AttributeRun& run)
      : family(run[attr::kFontFamily]),
        style(run[attr::kFontStyle]),
        axes(run[attr::kDesignAxes]),
        size(run[attr::kPointSize]),
        shift(run[attr::kBaselineShift]),
        position(run[attr::kPosition]),
        capitalMode(run[attr::kCapitalMode]),
        glyphOverride(run[attr::kGlyphOverride]),
        kerningMethod(run[attr::kKerningMethod]),
        kernedByHand(!IsNear(run[attr::kKerning], kKernByMethod)),
        features(FeaturesOf(run)) {}

  // The comparison takes in each field, so an attribute that alters the glyphs only has to become
  // a field to keep runs apart.
  bool operator==(const ShapingStyle&) const = default;

  UID family;
  KvString style;
  DesignVector axes;
  KvReal size;
  KvReal shift;
  std::int32_t position;
  std::int32_t capitalMode;
  std::int32_t glyphOverride;
  ClassID kerningMethod;
  // Only the presence of a hand kern counts, not its amount, so two runs with different hand kerns
  // can still be shaped as one.
  bool kernedByHand;
  std::vector<FeatureSetting> features;
};

/// Invalid for characters that belong to any script, such as digits and blanks.
hb_script_t OwnScript(char32_t character) {
  // ASCII is settled without a table: letters are Latin, and digits, blanks and punctuation are
  // neutral.
  if (character < 0x80) return u_isalpha(character) ? HB_SCRIPT_LATIN : HB_SCRIPT_INVALID;
  const hb_script_t script = hb_unicode_script(hb_unicode_funcs_get_default(), character);
  const bool shared = script == HB_SCRIPT_COMMON || script == HB_SCRIPT_INHERITED || script == HB_SCRIPT_UNKNOWN;
  return shared ? HB_SCRIPT_INVALID : script;
}

bool IsCJK(hb_script_t script) {
  return script == HB_SCRIPT_HAN || script == HB_SCRIPT_HIRAGANA || script == HB_SCRIPT_KATAKANA;
}

class Shaper {
 public:
  explicit Shaper(std::u32string_view text) : text_(text) {}

  std::vector<ShapedItem> Finish() { return std::move(items_); }

  /// Cuts the stretch at paragraph ends and changes of script.
  void Add(RangeData range, const ShapingStyle& style) {
    const auto [face, substituted] = OpenFace(style);
    for (TextIndex start = range.start; start < range.end;) {
      if (text_[start] == kParagraphEnd) {
        ++start;
        // The script of one paragraph has no influence on the next. The paragraph end itself gets
        // no item.
        script_ = HB_SCRIPT_INVALID;
        continue;
      }
      // An override names the glyph of a single character, so each such character becomes an item
      // of its own.
      const TextIndex end = style.glyphOverride == kNoGlyphOverride ? ExtendScript(start, range.end) : start + 1;
      // Without a face the item is still kept, with its range but no glyphs.
      items_.push_back({{start, end}, face, substituted});
      if (face) ShapeItem(items_.back(), style);
      start = end;
    }
  }

 private:
  std::pair<std::shared_ptr<Face>, bool> OpenFace(const ShapingStyle& style) const {
    const FontPtr font = fonts_->QueryFace(style.family, style.style);
    // Only a variable font gets the design axes; another one is opened with an empty vector.
    if (auto face = Face::Open(font, font && font->GetInfo().variable ? style.axes : DesignVector()))
      return {face, false};

    // The text stays readable in another font, and is marked.
    if (auto face = Face::Open(fonts_->QueryFont("DejaVu Sans"))) return {face, true};
    const auto families = fonts_->GetFamilies();
    return {families.empty() ? nullptr : Face::Open(families.front()->GetDefaultFace()), true};
  }

  /// Answers where the script that begins at `start` ends. Text without letters goes on in the script before it.
  TextIndex ExtendScript(TextIndex start, TextIndex limit) {
    hb_script_t own = HB_SCRIPT_INVALID;
    TextIndex end = start;
    for (; end < limit && text_[end] != kParagraphEnd; ++end) {
      const hb_script_t script = OwnScript(text_[end]);
      // Neutral characters stay with the letters before them, or at the start with the first
      // letters after. "12 abc где" is thus cut only before the "г".
      if (script == HB_SCRIPT_INVALID) continue;
      if (own != HB_SCRIPT_INVALID && script != own) break;
      own = script;
    }
    // A piece without letters, such as digits in a new style, keeps the script before it. After a
    // right-to-left script it is reset instead, so that the digits alone are not shaped from right
    // to left.
    if (own != HB_SCRIPT_INVALID || hb_script_get_horizontal_direction(script_) == HB_DIRECTION_RTL) script_ = own;
    return end;
  }

  void ShapeItem(ShapedItem& item, const ShapingStyle& style) {
    const Face& face = *item.face;
    // The glyph number belongs to the text's own font. In a substitute it would mean another
    // glyph, so there the character is shaped as usual.
    if (style.glyphOverride != kNoGlyphOverride && !item.substituted) {
      const KvReal advance = hb_font_get_glyph_h_advance(face.Shaper(), style.glyphOverride) / face.UnitsPerEm();
      item.glyphs.push_back({style.glyphOverride, item.range.start, advance, {}, false});
      return;
    }

    // When the font has no small capitals, ordinary ones are shaped and those from lower case are
    // marked as reduced: of "Ab" only the B is.
    const bool reduces = style.capitalMode == caps::kSmallCaps && !face.HasFeature(TagOf("smcp"));
    FillBuffer(item.range, reduces || style.capitalMode == caps::kAllCaps);
    const auto features = FeaturesFor(style);
    hb_shape(face.Shaper(), buffer_.get(), features.data(), features.size());

    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer_.get(), &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer_.get(), nullptr);
    const KvReal em = face.UnitsPerEm();
    item.glyphs.reserve(count);
    for (unsigned i = 0; i < count; ++i) {
      // FillBuffer gives each character its index in the whole text as cluster, so no start has to
      // be added here.
      const auto index = static_cast<TextIndex>(infos[i].cluster);
      // The vertical offset changes its sign, because HarfBuzz measures it upwards.
      item.glyphs.push_back({static_cast<GlyphID>(infos[i].codepoint),
                             index,
                             positions[i].x_advance / em,
                             {positions[i].x_offset / em, -positions[i].y_offset / em},
                             reduces && u_islower(text_[index])});
    }
    // FeaturesFor turns the font's own kerning off for this method, so a pair is not kerned twice.
    if (style.kerningMethod == kOpticalKerningBoss && !style.kernedByHand) KernOptically(item);
  }

  void FillBuffer(RangeData range, bool upperCase) {
    hb_buffer_t* buffer = buffer_.get();
    hb_buffer_clear_contents(buffer);
    // At this level a base letter and its mark keep separate clusters, so each glyph can point to
    // its own character.
    hb_buffer_set_cluster_level(buffer, HB_BUFFER_CLUSTER_LEVEL_MONOTONE_CHARACTERS);
    const auto* characters = reinterpret_cast<const std::uint32_t*>(text_.data());
    if (upperCase) {
      // hb_buffer_add leaves the content type unset, and hb_shape needs it to be Unicode.
      hb_buffer_set_content_type(buffer, HB_BUFFER_CONTENT_TYPE_UNICODE);
      for (TextIndex i = range.start; i < range.end; ++i) {
        // One character may become several capitals, which then share its index.
        for (const char32_t capital : ToUtf32(KvString(ToUtf8(text_.substr(i, 1))).ToUpper().Utf8()))
          hb_buffer_add(buffer, capital, i);
      }
    } else {
      // Passing the whole text lets HarfBuzz see the characters on both sides of the range, which
      // matters for joining scripts.
      hb_buffer_add_utf32(buffer, characters, text_.size(), range.start, range.Length());
    }
    unsigned count = 0;
    hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
    for (hb_glyph_info_t& info : std::span(infos, count)) {
      // Exchanged in the buffer only, so the cluster still points to the special character in the
      // text.
      if (info.codepoint == kPageNumber) info.codepoint = ExpandSpecialChar(kPageNumber).front();
    }
    // Set before the guess, which fills in only what is still missing: the direction, the language
    // and, if this one is invalid, the script.
    hb_buffer_set_script(buffer, script_);
    hb_buffer_guess_segment_properties(buffer);
  }

  std::vector<hb_feature_t> FeaturesFor(const ShapingStyle& style) const {
    std::vector<hb_feature_t> features;
    features.reserve(style.features.size());
    for (const auto& [tag, value] : style.features)
      features.push_back({tag, value, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END});
    // The font's kerning stays on for the metrics method and, outside CJK scripts, for the
    // Roman-only one. Otherwise, and for a pair kerned by hand, "kern" is set to 0.
    const bool byFont =
        style.kerningMethod == kMetricsKerningBoss || (style.kerningMethod == kRomanOnlyKerningBoss && !IsCJK(script_));
    if (!byFont || style.kernedByHand)
      features.push_back({TagOf("kern"), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END});
    return features;
  }

  static void KernOptically(ShapedItem& item) {
    // The kern goes into the advance of the left glyph. Pairs that lie across two items are not
    // reached.
    for (std::size_t i = 1; i < item.glyphs.size(); ++i) {
      item.glyphs[i - 1].advance += OpticalKern(*item.face, item.glyphs[i - 1].id, item.glyphs[i].id);
    }
  }

  std::u32string_view text_;
  const Ref<IFontMgr> fonts_ = QuerySession<IFontMgr>();
  const Owned<hb_buffer_t, hb_buffer_destroy> buffer_{hb_buffer_create()};
  hb_script_t script_ = HB_SCRIPT_INVALID;
  std::vector<ShapedItem> items_;
};

}  // namespace

std::vector<ShapedItem> Shape(std::u32string_view text, std::span<const AttributeRun> runs) {
  if (runs.empty()) return {};
  Shaper shaper(text);
  ShapingStyle style(runs.front());
  TextIndex start = runs.front().range.start;
  for (const AttributeRun& run : runs.subspan(1)) {
    ShapingStyle next(run);
    if (next == style) continue;
    // The exchange hands over the old start and stores the new one. With equal styles in 0..4 and
    // 4..9 and another from 9 on, this adds 0..9.
    shaper.Add({std::exchange(start, run.range.start), run.range.start}, style);
    style = std::move(next);
  }
  // No later run closes the last stretch, so it is added here.
  shaper.Add({start, runs.back().range.end}, style);
  return shaper.Finish();
}

KvReal OpticalKern(const Face& face, GlyphID left, GlyphID right) {
  constexpr KvReal kEvenGap = 0.07;
  constexpr KvReal kStrength = 0.5;
  hb_glyph_extents_t before{}, after{};
  hb_font_get_glyph_extents(face.Shaper(), left, &before);
  hb_font_get_glyph_extents(face.Shaper(), right, &after);
  const hb_position_t advance = hb_font_get_glyph_h_advance(face.Shaper(), left);
  // A blank has no outline and a combining mark usually no advance, so neither is kerned.
  if (before.width == 0 || after.width == 0 || advance == 0 || hb_font_get_glyph_h_advance(face.Shaper(), right) == 0)
    return 0;

  // The white right of the left outline plus the white left of the right one. With an advance of
  // 600, a bearing of 50, a width of 500, a next bearing of 40 and 1000 units per em, the gap is
  // 0.09 and the kern (0.07 - 0.09) * 0.5 = -0.01.
  const KvReal gap = (advance - before.x_bearing - before.width + after.x_bearing) / face.UnitsPerEm();
  return (kEvenGap - gap) * kStrength;
}
