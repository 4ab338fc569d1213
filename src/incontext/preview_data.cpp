/*
 * Builds the items of the OpenType menu for the current selection, by composing its text with each
 * feature switched and keeping the features that change the glyphs. The builder first gathers the
 * usable fonts, the range and the baseline glyphs, on which all later steps depend. It then goes
 * through the feature table in order until it has enough items. Fractions and ordinals take a path
 * of their own, which looks at each number separately.
 */
#include "folvane/fonts/font_mgr.h"
#include "number_features.h"
#include "opentype_features.h"
#include "plugin/factory.h"

// Compares position by position up to the end of the shorter list, and joins neighbouring
// differences into runs that include their last index. Differences at 2, 3 and 5 give {2, 3} and
// {5, 5}.
std::vector<GlyphRun> DiffGlyphs(std::span<const GlyphEntry> baseline, std::span<const GlyphEntry> modified) {
  std::vector<GlyphRun> runs;
  for (std::int32_t i = 0; i < std::min(std::ssize(baseline), std::ssize(modified)); ++i) {
    if (baseline[i] == modified[i]) continue;
    if (runs.empty() || runs.back().last != i - 1) runs.push_back({i, i});
    runs.back().last = i;
  }
  return runs;
}

namespace {

using Candidate = OpenTypeFeatureCandidate;

// Once this many items exist, the remaining features are not even composed.
constexpr std::size_t kMostItems = 5;

bool AcceptsFontFeatures(const IKvFont& face) {
  return face.GetInfo().type != IKvFont::Type::kType1 && face.GetInfo().status == IKvFont::Status::kInstalled;
}

/// Table anchors, continued tables and paragraph ends.
bool IsStructural(char32_t c) { return c == U'\u0016' || c == U'\u0017' || c == kParagraphEnd; }

/// Builds the items for one selection.
class PreviewBuilder {
 public:
  PreviewBuilder(const ITextModel& story, const ITextAttributeSuite& suite) : story_(story), suite_(suite) {}

  // Callable only on a temporary, because it moves the items out and leaves the builder spent.
  std::vector<OpenTypePreviewItem> Build() && {
    if (!GatherSelectionInfo()) return {};
    for (const Candidate& candidate : OpenTypeFeatureCandidateTable) {
      if (candidate.kind == Candidate::Kind::kStylisticSet) {
        for (int set = 1; set <= kStylisticSetCount; ++set) AddItem(candidate, set);
      } else if (candidate.kind == Candidate::Kind::kNumberFlag) {
        // Either number feature triggers the examination of both, and the flag keeps the second
        // table entry from repeating it.
        if (!numberFeaturesExamined_ && IsWorthTrying(candidate.GetTag(0))) AddNumberFeatureItems();
      } else {
        AddItem(candidate, 0);
      }
    }
    return std::move(items_);
  }

 private:
  bool GatherSelectionInfo() {
    if (!suite_.CanApplyAttributes()) return false;
    for (const auto& [family, style] : suite_.GetFonts()) {
      const FontPtr face = QuerySession<IFontMgr>()->QueryFace(family, style);
      if (face && AcceptsFontFeatures(*face)) faces_.push_back(face);
    }
    range_ = QuerySelection<ITextSelection>()->GetRange();
    while (!range_.IsEmpty() && IsStructural(story_.GetText()[range_.start])) ++range_.start;
    // Checked after leading structural characters are skipped, since a selection made up of
    // nothing else is empty by now.
    if (faces_.empty() || range_.IsEmpty()) return false;
    // Must follow the trimming: the baseline and every later composition have to cover the same
    // range to be comparable.
    baseline_ = Compose({});
    return true;
  }

  std::vector<GlyphEntry> Compose(const AttributeBossList& overrides) const {
    return UtilsBoss::QueryUtils<ITextUtils>()->ComposeGlyphs(story_, range_, overrides);
  }

  const Attribute& FirstValue(const Candidate& candidate) const {
    return suite_.GetAttrValues(candidate.featureClass).front();
  }

  // True when at least one of the selected fonts has the feature and there is room for another
  // item. A font that offers just "swsh" also counts for "cswh".
  bool IsWorthTrying(const std::string& tag) const {
    return items_.size() < kMostItems && std::ranges::any_of(faces_, [&](const FontPtr& face) {
             return face->HasOpenTypeFeature(tag) || (tag == "cswh" && face->HasOpenTypeFeature("swsh"));
           });
  }

  /// A stylistic set goes by the font's own name for it, where there is one font.
  KvString NameOf(const Candidate& candidate, int set) const {
    const KvString own =
        set > 0 && faces_.size() == 1 ? faces_[0]->GetFeatureUIName(candidate.GetTag(set)) : KvString();
    return own.IsEmpty() ? candidate.GetName(set) : own;
  }

  void Append(const Candidate& candidate, int set, FeatureState state, FeaturePreview preview) {
    // The preview is moved into shared, constant storage, so copies of the item in the model and
    // the tree nodes refer to the same glyphs.
    items_.push_back({NameOf(candidate, set), state, candidate.featureClass, story_.GetUID(), set,
                      std::make_shared<const FeaturePreview>(std::move(preview))});
  }

  void AddItem(const Candidate& candidate, int set) {
    if (!IsWorthTrying(candidate.GetTag(set))) return;
    const FeatureState state = candidate.GetState(suite_, set);
    // The preview shows the opposite of the present state. A mixed selection is previewed with the
    // feature on.
    FeaturePreview preview{ComposeSwitched(candidate, set, state != FeatureState::kOn)};
    preview.changedRuns = DiffGlyphs(baseline_, preview.previewGlyphs);
    // A font may have the feature without any glyph for this text, and then no item is offered.
    if (preview.changedRuns.empty()) return;
    for (const auto [first, last] : preview.changedRuns) {
      // Glyph order need not follow text order, so the two ends are sorted first. Ends at
      // characters 6 and 4 give the range {4, 7}, whose end is exclusive.
      const auto [low, high] =
          std::minmax(preview.previewGlyphs[first].textIndex, preview.previewGlyphs[last].textIndex);
      preview.changedRanges.push_back({low, high + 1});
    }
    Append(candidate, set, state, std::move(preview));
  }

  /// Where the selection has several masks of stylistic sets, each stretch keeps its other sets: otherwise every
  /// set would seem to change the text.
  std::vector<GlyphEntry> ComposeSwitched(const Candidate& candidate, int set, bool on) const {
    // One override for the whole range is enough when the feature has no sets or the selection has
    // a single mask.
    if (set == 0 || suite_.GetAttrValues(candidate.featureClass).size() == 1)
      return Compose({candidate.Switched(FirstValue(candidate), set, on)});

    std::vector<GlyphEntry> glyphs;
    for (const Attribute& mask : suite_.GetAttrValues(candidate.featureClass)) {
      // Marks the characters whose run carries this mask. The whole range is composed with that
      // mask and the set switched, and just the glyphs of the marked characters are kept. With
      // masks 2 and 4, switching on set 3 composes once with 10 and once with 12.
      std::vector<bool> hasMask(range_.Length());
      for (const AttributeRun& run : story_.GetRuns(range_)) {
        std::fill_n(hasMask.begin() + (run.range.start - range_.start), run.range.Length(),
                    *run.Find(candidate.featureClass) == mask);
      }
      std::ranges::copy_if(Compose({candidate.Switched(mask, set, on)}), std::back_inserter(glyphs),
                           [&](const GlyphEntry& glyph) { return hasMask[glyph.textIndex - range_.start]; });
    }
    // Glyphs were collected mask by mask and must return to text order to be compared with the
    // baseline. A stable sort keeps several glyphs of one character in their composed order.
    std::ranges::stable_sort(glyphs, {}, &GlyphEntry::textIndex);
    return glyphs;
  }

  /// Fractions and ordinals share one walk of the text, at the first of the two that a font has. It feeds both items,
  /// the fractions' first: the glyphs tell whether the other feature changes anything.
  void AddNumberFeatureItems() {
    // Set even if no number is found, so that the text is walked just once.
    numberFeaturesExamined_ = true;
    const NumberCandidates numbers = FindNumberCandidates(story_, range_);
    AddNumberFeatureItem(*FindFeatureCandidate(attr::kFractions), numbers.fractions);
    // The fractions may have taken the last free place, so the limit is checked again.
    if (items_.size() < kMostItems) AddNumberFeatureItem(*FindFeatureCandidate(attr::kOrdinals), numbers.ordinals);
  }

  void AddNumberFeatureItem(const Candidate& candidate, std::span<const RangeData> numbers) {
    if (numbers.empty()) return;
    // Both switched versions are needed, since one number may have the feature already while
    // another lacks it.
    auto change = MergeNumberGlyphs(baseline_, ComposeSwitched(candidate, 0, true),
                                    ComposeSwitched(candidate, 0, false), numbers);
    if (change) Append(candidate, 0, change->state, std::move(change->preview));
  }

  const ITextModel& story_;
  const ITextAttributeSuite& suite_;
  std::vector<FontPtr> faces_;
  RangeData range_;
  std::vector<GlyphEntry> baseline_;
  bool numberFeaturesExamined_ = false;
  std::vector<OpenTypePreviewItem> items_;
};

class OpenTypePreviewData final : public CKvUnknown<IOpenTypePreviewData> {
 public:
  using CKvUnknown::CKvUnknown;

  std::vector<OpenTypePreviewItem> BuildPreviewItems() override {
    const Ref suite = QuerySelection<ITextAttributeSuite>();
    // Without an attribute suite for the selection the list is empty. The builder only keeps
    // references to the story and the suite, and it is used up within this expression.
    return suite ? PreviewBuilder(*Query<ITextModel>(this), *suite).Build() : std::vector<OpenTypePreviewItem>();
  }
};
IMPLEMENTATION(OpenTypePreviewData);

}  // namespace
