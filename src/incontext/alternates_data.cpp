/*
 * Works out, once at construction, what can be offered for the selected text: a fraction, an
 * ordinal, a ligature, or other glyphs for a single character. ReadSelection fills the fields that
 * MayOffer and Decide read, so the three run in that order, and the getters then answer from the
 * stored results. Decide stops at the first candidate that succeeds. A feature is judged by
 * composing the range again with that feature switched and comparing the glyphs with those shown
 * now.
 */
#include "folvane/incontext/alternates_data.h"

#include "folvane/text/glyph_utils.h"
#include "folvane/text/selection.h"
#include "folvane/text/text_utils.h"
#include "folvane/ui/painter.h"
#include "ligature_check.h"
#include "number_text.h"
#include "plugin/factory.h"

namespace {

using Glyphs = std::vector<GlyphEntry>;

// A selection of 45 still passes; one of 46 gets no offer.
constexpr TextIndex kLongestSelection = 45;
constexpr std::size_t kSuffixGlyphs = 2;
constexpr char32_t kZeroWidthNoBreakSpace = U'\uFEFF';

bool IsIgnorable(char32_t c) {
  constexpr std::u32string_view kIgnorable = U"\u0007\u0003\u200C\u200D\u200B\uFEFF\uFFFE";
  return kIgnorable.find(c) != std::u32string_view::npos;
}

std::u32string WithoutIgnorables(std::u32string text) {
  std::erase_if(text, IsIgnorable);
  return text;
}

// Looks anywhere in the text, not just at its end, and so accepts "month" for its "th"; IsOrdinal
// has to judge the whole word as well.
bool HasOrdinalSuffix(std::u32string_view text) {
  return std::ranges::any_of(std::array{U"st", U"nd", U"th", U"rd"},
                             [&](const char32_t* suffix) { return text.find(suffix) != std::u32string_view::npos; });
}

bool EndAlike(const Glyphs& a, const Glyphs& b) {
  return a.size() >= kSuffixGlyphs && b.size() >= kSuffixGlyphs &&
         std::equal(a.end() - kSuffixGlyphs, a.end(), b.end() - kSuffixGlyphs);
}

/// Over the shorter of the two.
bool DifferEverywhere(const Glyphs& a, const Glyphs& b) {
  // With not_equal_to as its test, mismatch stops at the first position where the two agree. Sizes
  // 3 and 2 give true when it stops at 2, past both shared positions. An empty input also gives
  // true, so callers rule that out first.
  return std::ranges::mismatch(a, b, std::not_equal_to()).in1 - a.begin() == std::min(std::ssize(a), std::ssize(b));
}

bool UsesWorldReadyComposer(const ITextAttributeSuite& suite) {
  return std::ranges::any_of(suite.GetAttrValues(attr::kComposer), [](const Attribute& value) {
    const std::int32_t id = value.Get(attr::kComposer);
    return id == composer::kWorldReadyParagraph || id == composer::kWorldReadySingleLine;
  });
}

class CharacterAlternatesData final : public CKvUnknown<ICharacterAlternatesData> {
 public:
  // MayOffer comes second, as it reads the face and text that ReadSelection sets; Decide then
  // relies on a face that is not null.
  explicit CharacterAlternatesData(IKvUnknown* boss) : CKvUnknown(boss) {
    if (ReadSelection() && MayOffer()) Decide();
  }

  int GetCellCount() const override { return ShowsAlternates() ? static_cast<int>(alternates_.size()) : 1; }
  FontPtr GetFace() const override { return face_; }
  RangeData GetRange() const override { return range_; }
  std::u32string GetText() const override { return text_; }

  bool HasCharacterAlternates() const override { return !alternates_.empty(); }
  // Alternates are collected only when exactly one glyph was composed, so index 0 is valid here.
  GlyphID GetCharacterGlyph() const override { return alternates_.empty() ? kNoGlyph : composedGlyphs_[0].glyphID; }
  TextIndex GetCharacterIndex() const override { return alternates_.empty() ? -1 : range_.start; }
  GlyphID GetAlternateGlyph(int index) const override { return GlyphAt(alternates_, index); }

  Suggestion GetSuggestion() const override { return suggestion_; }
  std::span<const GlyphID> GetSuggestionGlyphs() const override { return suggestionGlyphs_; }
  KvReal GetSuggestionWidth() const override { return suggestionWidth_; }

  GlyphID GetOrdinalSuffixGlyph(int index) const override {
    // SuggestFeature turns down ordinals of fewer than two glyphs, so last() has enough. With four
    // glyphs, index 0 is the third and index 1 the fourth.
    return suggestion_ == Suggestion::kOrdinal ? GlyphAt(GetSuggestionGlyphs().last(kSuffixGlyphs), index) : kNoGlyph;
  }

 private:
  static GlyphID GlyphAt(std::span<const GlyphID> glyphs, int index) {
    return index >= 0 && index < std::ssize(glyphs) ? glyphs[index] : kNoGlyph;
  }

  Glyphs Compose(const AttributeBossList& overrides = {}) const {
    return UtilsBoss::QueryUtils<ITextUtils>()->ComposeGlyphs(*textModel_, range_, overrides);
  }

  bool ReadSelection() {
    const Ref selection = QuerySelection<ITextSelection>();
    if (!selection || selection->GetKind() != ITextSelection::Kind::kText) return false;
    range_ = selection->GetRange();
    if (range_.IsEmpty() || range_.Length() > kLongestSelection) return false;

    textModel_ = selection->QueryStory();
    // The font of the first character stands for the whole selection.
    face_ = QueryFaceOf(textModel_->GetRunAt(range_.start));
    composedGlyphs_ = Compose();
    text_ = textModel_->GetText().substr(range_.start, range_.Length());
    return true;
  }

  bool MayOffer() const {
    const Ref preference = QuerySessionPreferences<IAlternatesPrefs>();
    return preference && preference->IsOn() && !UsesWorldReadyComposer(*QuerySelection<ITextAttributeSuite>()) &&
           face_ && face_->GetInfo().status == IKvFont::Status::kInstalled &&
           !std::ranges::all_of(text_, [](char32_t c) { return c == U' ' || IsIgnorable(c); });
  }

  void Decide() {
    if (composedGlyphs_.empty()) return;
    // A selection that reaches past its first word can be a fraction. If it is not, it goes on to
    // the later tests only when IsFraction has marked a denominator.
    const bool isWider = ExtendsBeyondWord();
    if (isWider && IsFraction()) {
      // Ends the search even if the font shows no change, so a fraction is never offered as
      // something else.
      SuggestFeature(Suggestion::kFraction, attr::kFractions, "frac", text_);
      return;
    }
    if (isWider && denominatorStart_ == 0) return;
    if (SuggestOrdinal() || SuggestLigatures(Suggestion::kLigature, attr::kLigatures) ||
        SuggestLigatures(Suggestion::kDiscretionaryLigature, attr::kDiscretionaryLigatures))
      return;
    if (!isWider && composedGlyphs_.size() == 1 && range_.Length() == 1) CollectCharacterAlternates();
  }

  RangeData WordAt(TextIndex index) const { return JoinPageNumber(*textModel_, textModel_->FindWordRange(index)); }

  bool ExtendsBeyondWord() const { return range_.ClampedTo(WordAt(range_.start)) != range_; }

  /// Where only the denominator fails, `denominatorStart_` marks it: it may be an ordinal, as in 1/21st.
  bool IsFraction() {
    // In 1/21st the run "1" puts the slash at index 1; "21st" is not a number run, so
    // denominatorStart_ becomes 2. A slash with nothing after it is turned down.
    const std::size_t slash = face_->HasOpenTypeFeature("frac") ? NumberRunLength(text_) : 0;
    if (slash == 0 || slash + 1 >= text_.size() || !IsFractionSlash(text_[slash])) return false;
    if (IsNumberRun(text_.substr(slash + 1))) return true;
    denominatorStart_ = static_cast<TextIndex>(slash) + 1;
    return false;
  }

  bool SuggestOrdinal() {
    if (!face_->HasOpenTypeFeature("ordn")) return false;
    const RangeData word = WordAt(range_.start + denominatorStart_);
    // Allows for the numerator and slash before the word, but nothing more. If 1/21st starts at
    // 10, the word is 12 to 16, and 12 - 2 = 10 lets the selection pass.
    if (range_.start < word.start - denominatorStart_ || range_.end > word.end) return false;
    const std::u32string selected = WithoutIgnorables(GetExpandedText(*textModel_, range_));
    return HasOrdinalSuffix(selected) && IsOrdinal(WithoutIgnorables(GetExpandedText(*textModel_, word))) &&
           SuggestFeature(Suggestion::kOrdinal, attr::kOrdinals, "ordn", selected);
  }

  bool SuggestLigatures(Suggestion kind, AttributeKey<bool> key) {
    // A mixed state counts as off, so the ligatures are then tried on.
    const bool isOn = QuerySelection<ITextAttributeSuite>()->GetState({key, true}) == FeatureState::kOn;
    const Glyphs toggled = Compose({{key, !isOn}});
    // A selection that keeps a glyph at the same place is not offered: "office" fails if its "o"
    // stays as it is.
    if (toggled.empty() || !DifferEverywhere(toggled, composedGlyphs_)) return false;
    StoreSuggestion(kind, toggled);
    return true;
  }

  /// The font alone is asked first; the composition then confirms that the reader would see the change. The feature
  /// counts as on only where all of the selection has it.
  bool SuggestFeature(Suggestion kind, AttributeKey<bool> key, std::string_view tag, std::u32string text) {
    const bool isOn =
        std::ranges::all_of(textModel_->GetRuns(range_), [&](const AttributeRun& run) { return run[key]; });
    std::erase(text, kZeroWidthNoBreakSpace);
    // Shapes the text in the opposite state: without the feature where it is on, with it where it
    // is off.
    const auto shaped =
        isOn ? face_->GetGlyphIDs(text) : UtilsBoss::QueryUtils<IGlyphUtils>()->ApplyFeature(face_, text, tag);
    const auto difference = std::ranges::mismatch(shaped, composedGlyphs_, {}, {}, &GlyphEntry::glyphID);
    // Running off either end without a difference means no change: glyphs 5, 6 against 5, 6, 7 are
    // turned down.
    if (difference.in1 == shaped.end() || difference.in2 == composedGlyphs_.end()) return false;

    constexpr GlyphID kLastPlaceholderGlyph = 1;
    const Glyphs toggled = Compose({{key, !isOn}});
    const bool isShort = toggled.size() < kSuffixGlyphs;
    if (toggled.empty() || (isShort && kind == Suggestion::kOrdinal)) return false;
    // Where the first glyph is beyond 0 and 1, the switch must change at least one of the last two
    // glyphs, which is where an ordinal has its suffix.
    if (toggled[0].glyphID > kLastPlaceholderGlyph && (isShort || EndAlike(toggled, composedGlyphs_))) return false;
    StoreSuggestion(kind, toggled);
    return true;
  }

  // Runs at most once per object, since Decide returns after the first success; the glyphs are
  // appended without clearing the list.
  void StoreSuggestion(Suggestion kind, const Glyphs& glyphs) {
    suggestion_ = kind;
    for (const GlyphEntry& glyph : glyphs) suggestionGlyphs_.push_back(glyph.glyphID);
    const FittedFont fitted = UtilsBoss::QueryUtils<IGlyphUtils>()->FitFont(face_, kAlternateCellSize);
    suggestionWidth_ = qynui::MeasureGlyphs(suggestionGlyphs_, fitted.instance);
  }

  /// For a selection of one character that has one glyph.
  void CollectCharacterAlternates() {
    const char32_t character = text_[0];
    if (!UnicodeClass::IsRightToLeft(character) &&
        (UnicodeClass::IsIgnoredCharacter(character) || WouldJoinLigature(*textModel_, range_, composedGlyphs_)))
      return;
    const GlyphID shown = composedGlyphs_[0].glyphID;
    alternates_ = UtilsBoss::QueryUtils<IGlyphUtils>()->CollectAlternates(face_, character, shown);
    // The shown glyph is no alternative to itself; if nothing else remains, the list is empty and
    // no alternates are reported.
    std::erase(alternates_, shown);
  }

  Ref<ITextModel> textModel_;
  RangeData range_;
  std::u32string text_;
  FontPtr face_;
  Glyphs composedGlyphs_;
  // Stays 0 when no denominator is marked; a marked one is at least 2, after one or more number
  // characters and the slash.
  TextIndex denominatorStart_ = 0;

  std::vector<GlyphID> alternates_;
  Suggestion suggestion_ = Suggestion::kNone;
  std::vector<GlyphID> suggestionGlyphs_;
  KvReal suggestionWidth_ = 0;
};
IMPLEMENTATION(CharacterAlternatesData);

}  // namespace

bool WouldJoinLigature(const ITextModel& story, RangeData range, std::span<const GlyphEntry> shown) {
  if (shown.empty()) return false;
  // Composes the range with each feature forced on in turn; a different first glyph means that the
  // character would be taken into a ligature.
  return std::ranges::any_of(std::array{attr::kLigatures, attr::kDiscretionaryLigatures}, [&](auto key) {
    const Glyphs with = UtilsBoss::QueryUtils<ITextUtils>()->ComposeGlyphs(story, range, {{key, true}});
    return !with.empty() && with[0] != shown[0];
  });
}
