/*
 * Answers questions about glyphs and kerning by shaping part of a story with some attributes
 * overridden, while the story itself stays as it is. Both queries take runs from the model, attach
 * the overrides and pass them to Shape. The kerning methods share one implementation, which picks
 * its name by the class of the boss it sits on. The swatches and stroke types are fixed tables.
 */
#include "folvane/text/text_utils.h"

#include "folvane/fonts/font_mgr.h"
#include "folvane/object/boss_table.h"
#include "folvane/object/implementations.h"
#include "folvane/object/session.h"
#include "folvane/text/shaping.h"

namespace {

constexpr ImplementationID kTextUtilsImpl = NamedID("TextUtils");
constexpr ImplementationID kKerningMethodImpl = NamedID("KerningMethod");

// The other three kerning bosses name no implementation of their own and rely on their parent,
// kMetricsKerningBoss, for it.
const BossTable kBosses{
    {.addTo = kUtilsBoss, .with = {{ITextUtils::kIID, kTextUtilsImpl}}},
    {.id = kMetricsKerningBoss,
     .serves = IKerningMethod::kService,
     .with = {{IKerningMethod::kIID, kKerningMethodImpl}}},
    {.id = kOpticalKerningBoss, .parent = kMetricsKerningBoss, .serves = IKerningMethod::kService},
    {.id = kRomanOnlyKerningBoss, .parent = kMetricsKerningBoss, .serves = IKerningMethod::kService},
    {.id = kManualKerningBoss, .parent = kMetricsKerningBoss, .serves = IKerningMethod::kService},
};

const StringTable kStrings{
    {"Metrics", "", "メトリクス"},
    {"Optical", "", "オプティカル"},
    {"Metrics - Roman Only", "", "和文等幅"},
    {"Manual", "", "手動"},
    {"(Text Color)", "", "(テキストカラー)"},
    {"[None]", "", "[なし]"},
    {"[Black]", "", "[黒]"},
    {"[Paper]", "", "[紙色]"},
    {"Red", "", "赤"},
    {"Amber", "", "黄"},
    {"Green", "", "緑"},
    {"Blue", "", "青"},
    {"Solid", "", "実線"},
    {"Double", "", "二重線"},
    {"Dashed", "", "破線"},
    {"Dotted", "", "点線"},
    {"Wavy", "", "波線"},
};

class KerningMethod final : public CKvUnknown<IKerningMethod> {
 public:
  using CKvUnknown::CKvUnknown;

  KvString GetName() const override {
    switch (GetClass(*this)) {
      case kOpticalKerningBoss: return "Optical"_key;
      case kRomanOnlyKerningBoss: return "Metrics - Roman Only"_key;
      case kManualKerningBoss: return "Manual"_key;
      default: return "Metrics"_key;
    }
  }
};
HOST_IMPLEMENTATION(KerningMethod);

std::vector<AttributeRun> RunsWith(const ITextModel& story, RangeData range, const AttributeBossList& overrides) {
  std::vector<AttributeRun> runs = story.GetRuns(range);
  // Each run keeps the address of `overrides`, so the caller's list must outlive the runs.
  for (AttributeRun& run : runs) run.overrides = &overrides;
  return runs;
}

class TextUtils final : public CKvUnknown<ITextUtils> {
 public:
  using CKvUnknown::CKvUnknown;

  std::vector<GlyphEntry> ComposeGlyphs(const ITextModel& story, RangeData range,
                                        const AttributeBossList& overrides) const override {
    range = range.ClampedTo({0, story.TotalLength()});
    if (range.IsEmpty()) return {};
    // Whole paragraphs are shaped, since neighbouring characters can change a glyph, as in
    // ligatures. For the range 5–8 in a paragraph 0–12, the runs cover 0–5 plain, 5–8 with the
    // overrides and 8–12 plain.
    const RangeData paragraphs = story.ParagraphsOf(range);
    std::vector<AttributeRun> runs = story.GetRuns({paragraphs.start, range.start});
    std::ranges::copy(RunsWith(story, range, overrides), std::back_inserter(runs));
    std::ranges::copy(story.GetRuns({range.end, paragraphs.end}), std::back_inserter(runs));

    std::vector<GlyphEntry> glyphs;
    glyphs.reserve(range.Length());
    for (const ShapedItem& item : Shape(story.GetText(), runs)) {
      for (const ShapedGlyph& glyph : item.glyphs) {
        // Drops the glyphs that were shaped only as surroundings.
        if (range.Contains(glyph.index)) glyphs.push_back({glyph.id, glyph.index});
      }
    }
    return glyphs;
  }

  // Measures the kern between the character before `index` and the one at it, as the pair's width
  // with `method` less its width with kManualKerningBoss. Widths of 9.5 and 10 give -0.5. At
  // either end of the text there is no pair, and so no value.
  std::optional<KvReal> ComputePairKern(const ITextModel& story, TextIndex index, ClassID method) const override {
    if (index <= 0 || index >= story.TotalLength()) return std::nullopt;
    const auto widthWith = [&](ClassID chosen) -> std::optional<KvReal> {
      // Overriding kKerning as well keeps a kern set on the text itself out of both widths.
      const AttributeBossList overrides{{attr::kKerningMethod, chosen}, {attr::kKerning, kKernByMethod}};
      const auto items = Shape(story.GetText(), RunsWith(story, {index - 1, index + 1}, overrides));
      // A pair that is split into separate items, or has no face, cannot be measured as one; that
      // gives no value, which is different from a kern of 0.
      if (items.size() != 1 || items[0].range.Length() != 2 || !items[0].face) return std::nullopt;
      KvReal width = 0;
      for (const ShapedGlyph& glyph : items[0].glyphs) width += glyph.advance;
      return width;
    };
    const auto kerned = widthWith(method);
    const auto plain = widthWith(kManualKerningBoss);
    return kerned && plain ? std::optional(*kerned - *plain) : std::nullopt;
  }
};
HOST_IMPLEMENTATION(TextUtils);

}  // namespace

std::span<const Swatch> GetSwatches() {
  // Static because the returned span points into it.
  static const Swatch swatches[] = {
      {swatch::kTextColor, "(Text Color)"_key, KvColor::Hex(0x000000)},
      {swatch::kNone, "[None]"_key, {.alpha = 0}},
      {UID{2}, "[Black]"_key, KvColor::Hex(0x000000)},
      {UID{3}, "[Paper]"_key, KvColor::Hex(0xFFFFFF)},
      {UID{4}, "Red"_key, KvColor::Hex(0xD1343B)},
      {UID{5}, "Amber"_key, KvColor::Hex(0xF2B01E)},
      {UID{6}, "Green"_key, KvColor::Hex(0x23935A)},
      {UID{7}, "Blue"_key, KvColor::Hex(0x2563C9)},
  };
  return swatches;
}

std::span<const StrokeType> GetStrokeTypes() {
  static const StrokeType types[] = {
      {stroke::kSolid, "Solid"_key, false},  {stroke::kDouble, "Double"_key, true},
      {stroke::kDashed, "Dashed"_key, true}, {stroke::kDotted, "Dotted"_key, true},
      {stroke::kWavy, "Wavy"_key, true},
  };
  return types;
}
