#include <cairo.h>
#include <gmock/gmock.h>

#include "app/application.h"
#include "folvane/fonts/font_folders.h"
#include "folvane/fonts/font_mgr.h"
#include "folvane/incontext/alternates_data.h"
#include "folvane/incontext/highlight_data.h"
#include "folvane/incontext/popup.h"
#include "ligature_check.h"
#include "number_features.h"
#include "number_text.h"
#include "preview_layout.h"
#include "support/font_files.h"
#include "support/test_support.h"

namespace {

using testing::Each;
using testing::ElementsAre;
using testing::Gt;
using testing::IsEmpty;
using Glyphs = std::vector<GlyphEntry>;
using Suggestion = ICharacterAlternatesData::Suggestion;

TEST(NumberText, KnowsNumbersAndOrdinals) {
  for (const auto* text : {U"-5", U".5", U"1.5", U"12"}) EXPECT_TRUE(IsNumberRun(text)) << ToUtf8(text);
  for (const auto* text : {U"", U"5.", U"-", U".", U"1-2"}) EXPECT_FALSE(IsNumberRun(text)) << ToUtf8(text);
  // The teens go by their tens digit, also past a hundred: 111th, but 101st and 121st.
  for (const auto* text :
       {U"1st", U"2nd", U"3rd", U"4th", U"11th", U"12th", U"13th", U"21st", U"101st", U"111th", U"112th", U"121st"})
    EXPECT_TRUE(IsOrdinal(text)) << ToUtf8(text);
  for (const auto* text : {U"11st", U"12nd", U"2th", U"101th", U"111st", U"st", U"a1st"})
    EXPECT_FALSE(IsOrdinal(text)) << ToUtf8(text);
}

TEST(DiffGlyphs, ComparesByPositionOverTheShorterList) {
  const Glyphs baseline{{1, 0}, {2, 1}, {3, 2}, {4, 3}, {5, 4}};
  EXPECT_THAT(DiffGlyphs(baseline, baseline), IsEmpty());
  EXPECT_THAT(DiffGlyphs(baseline, Glyphs{{9, 0}, {2, 1}, {8, 2}, {5, 4}}),
              ElementsAre(GlyphRun{0, 0}, GlyphRun{2, 3}));
}

TEST(MergeNumberGlyphs, FindsEachCandidateByItsCharacters) {
  // A ligature comes first; the first fraction becomes one glyph, and the second is one already.
  const Glyphs baseline{{50, 0}, {1, 3}, {2, 4}, {3, 5}, {61, 7}};
  const Glyphs on{{50, 0}, {60, 3}, {61, 7}};
  const Glyphs off{{50, 0}, {1, 3}, {2, 4}, {3, 5}, {4, 7}, {2, 8}, {5, 9}};
  const std::vector<RangeData> candidates{{3, 6}, {7, 10}};
  const auto change = MergeNumberGlyphs(baseline, on, off, candidates);
  ASSERT_TRUE(change);
  EXPECT_EQ(change->state, FeatureState::kMixed);
  EXPECT_EQ(change->preview.previewGlyphs, (Glyphs{{50, 0}, {60, 3}, {4, 7}, {2, 8}, {5, 9}}));
  EXPECT_THAT(change->preview.changedRuns, ElementsAre(GlyphRun{1, 1}, GlyphRun{2, 4}));
  EXPECT_EQ(change->preview.changedRanges, candidates);
  EXPECT_FALSE(MergeNumberGlyphs(baseline, baseline, baseline, candidates));
}

TEST(PreviewLayout, ShowsThePartAroundTheFirstChange) {
  const auto layOut = [](int changed, bool rightToLeft) {
    return LayOutPreview({Glyphs(40), {{changed, changed}}}, {{0, 0, 108, 20}, 8, rightToLeft},
                         [](const GlyphEntry&) { return 10; });
  };
  const PreviewLayout whole = layOut(15, false);
  EXPECT_EQ(whole.glyphs.front().index, 0);
  EXPECT_THAT(whole.ellipses, ElementsAre(100)) << "the tenth glyph fits exactly";

  const PreviewLayout cut = layOut(16, false);
  EXPECT_EQ(cut.glyphs.front().index, 11);
  EXPECT_THAT(cut.ellipses, ElementsAre(0, 98));
  for (const auto& glyph : cut.glyphs) EXPECT_EQ(glyph.changed, glyph.index == 16);

  EXPECT_EQ(layOut(24, true).glyphs.front().index, 39);
  EXPECT_EQ(layOut(24, true).glyphs.front().x, 90);
  EXPECT_EQ(layOut(23, true).glyphs.front().index, 28);
}

class InContext : public testing::Test {
 protected:
  void Select(const std::string& font, const std::u32string& text, RangeData range) {
    CmdUtils::ProcessCommand(story->ReplaceCmd(story->WholeRange(), text));
    app.Play("select nothing\nfont " + font);
    QuerySelection<ITextSelection>()->SelectText(range);
  }

  /// As the popup would have it.
  Ref<ICharacterAlternatesData> Offer() {
    popup = CreateWidget(kAlternatesPopupView);
    return FindWidget<ICharacterAlternatesData>(popup, kAlternatesPanelWidgetID);
  }

  test::TempFolder folder;
  Application app{{.dataFolder = folder.Path(), .offline = true}};
  const Ref<ITextModel> story = QueryActiveStory();
  Ref<IControlView> popup;
};

TEST_F(InContext, FindsOnlyNumbersThatLieWhollyInTheRange) {
  // Both fraction slashes and the division slash; 3D starts with a digit and is neither.
  Select("Inter", U"1/25 1.5/2 3\u20444 5\u22156 1/a 2024 3D 21st 11st \x18st 1/", {});
  const NumberCandidates found = FindNumberCandidates(*story, story->WholeRange());
  EXPECT_THAT(found.fractions, ElementsAre(RangeData{0, 4}, RangeData{5, 10}, RangeData{11, 14}, RangeData{15, 18}));
  EXPECT_THAT(found.ordinals, ElementsAre(RangeData{31, 35}, RangeData{41, 44}));
  EXPECT_THAT(FindNumberCandidates(*story, {0, 3}).fractions, IsEmpty());
  EXPECT_THAT(FindNumberCandidates(*story, {31, 34}).ordinals, IsEmpty());
}

/// A copy of DejaVu Serif, as "Fixture Figures", whose fractions and ordinals are made by a few substitutions alone:
/// 1/2 becomes its glyph 1, 3/4 the glyph of the character ¾, only the 5 of 5/6 changes, 7/8 gains a superscript 8
/// after its 8, and st becomes its glyph 1.
void InstallFixtureFigures(const test::TempFolder& folder) {
  const FontPtr base = QuerySession<IFontMgr>()->QueryFont("DejaVu Serif");
  ASSERT_TRUE(base);
  const auto glyphs = base->GetGlyphIDs(U"12345678/st\u00BE\u2075\u2078");
  ASSERT_THAT(glyphs, Each(Gt(1)));
  const auto glyph = [&](char32_t c) {
    return static_cast<std::uint16_t>(glyphs[std::u32string_view(U"12345678/st\u00BE\u2075\u2078").find(c)]);
  };
  constexpr std::uint16_t kGlyphOne = 1;
  const std::vector<test::Substitution> fractions{
      {{glyph('1'), glyph('/'), glyph('2')}, {kGlyphOne}},
      {{glyph('3'), glyph('/'), glyph('4')}, {glyph(U'\u00BE')}},
      {{glyph('5')}, {glyph(U'\u2075')}},
      {{glyph('8')}, {glyph('8'), glyph(U'\u2078')}},
  };
  const std::vector<test::Substitution> ordinals{{{glyph('s'), glyph('t')}, {kGlyphOne}}};

  using test::FontName;
  std::string font =
      test::WithTable(test::Contents(test::kTrueTypeFontFile), "name",
                      test::NameTable({{FontName::kFamily, FontName::kEnglish, "Fixture Figures"},
                                       {FontName::kStyle, FontName::kEnglish, "Book"},
                                       {FontName::kFullName, FontName::kEnglish, "Fixture Figures Book"},
                                       {FontName::kPostScriptName, FontName::kEnglish, "FixtureFigures-Book"}}));
  font = test::WithTable(font, "GSUB", test::SubstitutionTable({{"frac", fractions}, {"ordn", ordinals}}));
  test::WriteFile(folder / "synced/figures.ttf", font);
  QuerySession<IFontFolders>()->SetSyncFolders({folder / "synced"});
  ASSERT_TRUE(QuerySession<IFontMgr>()->QueryFont("Fixture Figures Book"));
}

TEST_F(InContext, SuggestsByTheWordAroundTheSelection) {
  constexpr const char* kGaramond = "\"EB Garamond\" \"12 Regular\"";
  constexpr const char* kFigures = "\"Fixture Figures\" Book";
  const struct {
    std::u32string text;
    RangeData range;
    Suggestion expected;
    const char* font = kGaramond;
  } cases[] = {
      {U"1st", {1, 3}, Suggestion::kOrdinal},
      {U"\x18st", {0, 3}, Suggestion::kOrdinal},
      {U"11st", {0, 4}, Suggestion::kNone},
      {U"1st 2nd", {0, 7}, Suggestion::kNone},
      {U"1/2", {0, 3}, Suggestion::kFraction},
      {U"1/2a", {0, 4}, Suggestion::kNone},
      {U"1./2", {0, 4}, Suggestion::kNone},
      {U" a", {0, 2}, Suggestion::kNone},
      {U" 1st", {0, 4}, Suggestion::kNone},
      // A font without ordinals still offers its ligatures.
      {U"fi", {0, 2}, Suggestion::kLigature, "\"DejaVu Serif\" Book"},
      // A fraction whose denominator is an ordinal offers the ordinal, if the selection ends with its word.
      {U"1/21st", {0, 6}, Suggestion::kOrdinal},
      {U"1/21st a", {0, 8}, Suggestion::kNone},
      // A composition that begins with glyph 0 or 1 is offered whatever its length; any other must be two glyphs at
      // least, and must change one of its last two. An ordinal always needs the two glyphs of its suffix.
      {U"1/2", {0, 3}, Suggestion::kFraction, kFigures},
      {U"3/4", {0, 3}, Suggestion::kNone, kFigures},
      {U"5/6", {0, 3}, Suggestion::kNone, kFigures},
      // Glyphs added after the unchanged ones are no change.
      {U"7/8", {0, 3}, Suggestion::kNone, kFigures},
      {U"1st", {1, 3}, Suggestion::kNone, kFigures},
  };
  ASSERT_NO_FATAL_FAILURE(InstallFixtureFigures(folder));
  for (const auto& [text, range, expected, font] : cases) {
    Select(font, text, range);
    const Ref offer = Offer();
    EXPECT_EQ(offer->GetSuggestion(), expected) << ToUtf8(text) << " in " << font;
    EXPECT_EQ(offer->GetOrdinalSuffixGlyph(1) > 0, expected == Suggestion::kOrdinal);
    EXPECT_EQ(offer->GetOrdinalSuffixGlyph(2), -1);
  }
}

TEST_F(InContext, ReadsAFeatureAsOnOnlyWhereAllOfTheSelectionHasIt) {
  Select("\"EB Garamond\" \"12 Regular\"", U"1/2", {0, 1});
  app.Play("attribute fractions 1");
  QuerySelection<ITextSelection>()->SelectText({0, 3});
  EXPECT_EQ(Offer()->GetSuggestion(), Suggestion::kFraction);
}

TEST_F(InContext, MarksACutPreviewWithTheEllipsisElseThreeFullStopsElseNothing) {
  const auto font = [](const char* name) {
    const FontPtr face = QuerySession<IFontMgr>()->QueryFont(name);
    if (!face) throw std::runtime_error(std::string("no font ") + name);
    return face;
  };
  const FontPtr withEllipsis = font("Vollkorn"), withFullStop = font("Linux Biolinum Keyboard O"),
                withNeither = font("Linux Libertine Initials O");
  ASSERT_THAT(withEllipsis->GetGlyphIDs(U"\u2026"), Each(Gt(0)));
  ASSERT_THAT(withFullStop->GetGlyphIDs(U"\u2026."), ElementsAre(0, Gt(0)));
  ASSERT_THAT(withNeither->GetGlyphIDs(U"\u2026."), ElementsAre(0, 0));

  EXPECT_EQ(EllipsisGlyphs(*withEllipsis), withEllipsis->GetGlyphIDs(U"\u2026"));
  EXPECT_EQ(EllipsisGlyphs(*withFullStop), withFullStop->GetGlyphIDs(U"..."));
  EXPECT_THAT(EllipsisGlyphs(*withNeither), IsEmpty()) << "no blank boxes for a mark";
}

TEST_F(InContext, OffersNothingOutsideItsLimits) {
  std::u32string word = U"st";
  while (word.size() < 46) word += U"on";
  const auto cells = [&](const std::u32string& text, RangeData range) {
    Select("Vollkorn Regular", text, range);
    return Offer()->GetCellCount();
  };
  EXPECT_EQ(cells(word, {0, 45}), 1);
  EXPECT_EQ(cells(word, {0, 46}), 0);
  EXPECT_EQ(cells(U"ago", {1, 1}), 0);
  EXPECT_EQ(cells(U"   \u200D", {0, 4}), 0);
  EXPECT_EQ(cells(U"\u00AD", {0, 1}), 0);
  EXPECT_EQ(cells(U"ago", {1, 2}), 2);
  // The first and the last cell have a glyph, and the one past the end has none.
  const Ref offer = Offer();
  EXPECT_GT(offer->GetAlternateGlyph(0), 0);
  EXPECT_GT(offer->GetAlternateGlyph(1), 0);
  for (const int outside : {-1, 2}) EXPECT_EQ(offer->GetAlternateGlyph(outside), ICharacterAlternatesData::kNoGlyph);
  app.Play("attribute composer 0x2078");
  EXPECT_EQ(Offer()->GetCellCount(), 0);
}

// Vollkorn joins f and i in a standard ligature, and s and t in a discretionary one.
TEST_F(InContext, TakesTheFirstCharacterForPartOfALigatureWhenSwitchingLigaturesOnChangesItsGlyph) {
  const struct {
    std::u32string text;
    const char*
        setUp;  ///< Played over the text with the default ligatures; the check then asks about its first character.
    bool joins;
  } cases[] = {
      {U"fi", "select 0 1\nattribute ligatures 0", true},
      {U"st", "select 1 2\nattribute discretionary-ligatures 1", true},
      // A ligature that the text shows already changes nothing.
      {U"fi", "attribute discretionary-ligatures 1", false},
      {U"fo", "select 0 1\nattribute ligatures 0", false},
      {U"st", "", false},
  };
  for (const auto& [text, setUp, joins] : cases) {
    Select("Vollkorn Regular", text, {});
    app.Play(std::string("select all\nattribute ligatures 1\nattribute discretionary-ligatures 0\n") + setUp);
    const RangeData first{0, 1};
    const auto shown = UtilsBoss::QueryUtils<ITextUtils>()->ComposeGlyphs(*story, first);
    EXPECT_EQ(WouldJoinLigature(*story, first, shown), joins) << ToUtf8(text) << " after \"" << setUp << '"';
  }
  EXPECT_FALSE(WouldJoinLigature(*story, {0, 1}, {}));
}

TEST_F(InContext, AppliesAFractionBehindALigatureToItsOwnCharacters) {
  Select("\"Linux Libertine O\"", U"office 1/2 x", {});
  app.Play(R"(select frame
              click opentype-icon
              click opentype-menu "Fractions"
              expect-all runs fractions "0-7 0 | 7-10 1 | 10-12 0")");
  const Ref highlights = Query<IOpenTypeFeatureHLData>(story);
  EXPECT_THAT(highlights->CollectRanges(0, 12), ElementsAre(std::pair(7, 9)));
  app.Play("click opentype-menu \"Fractions\"");
  EXPECT_THAT(highlights->CollectRanges(0, 12), IsEmpty());
  app.Play("key Escape");
  EXPECT_FALSE(highlights->IsHighlightOn());
}

TEST_F(InContext, JoinsHighlightsThatTouch) {
  const Ref highlights = Query<IOpenTypeFeatureHLData>(story);
  for (const auto& [first, last] : {std::pair(5, 6), {0, 1}, {10, 12}, {2, 4}}) highlights->AddRange(0, first, last);
  EXPECT_THAT(highlights->CollectRanges(0, 20), IsEmpty());
  highlights->ActivateRow(0);
  EXPECT_THAT(highlights->CollectRanges(6, 10), ElementsAre(std::pair(0, 6), std::pair(10, 12)));
  EXPECT_THAT(highlights->CollectRanges(7, 9), IsEmpty());
}

}  // namespace

// Vollkorn's third alternate of Q is a swash whose tail reaches well past its advance.
TEST_F(InContext, DrawsEveryAlternateWhollyInsideItsCell) {
  Select("Vollkorn Regular", U"Quest", {0, 1});
  const Ref offer = Offer();
  ASSERT_EQ(offer->GetCellCount(), 3);
  const int side = static_cast<int>(kAlternateCellSize);
  for (int index = 0; index < offer->GetCellCount(); ++index) {
    const Ref cell = FindWidget(popup, WidgetID{static_cast<std::uint32_t>(index + 1)});
    cell->SetFrame(KvRect::At(0, 0, kAlternateCellSize, kAlternateCellSize));  // as the shown popup lays it out
    const std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)> surface(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, side, side), cairo_surface_destroy);
    const std::unique_ptr<cairo_t, void (*)(cairo_t*)> context(cairo_create(surface.get()), cairo_destroy);
    qynui::Painter painter(context.get());
    cell->Get_UI_Node().UI_GetHost()->DrawNode(painter);
    cairo_surface_flush(surface.get());

    // The columns beside the cell's edges hold the background alone: no glyph is cut there.
    const auto* pixels = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    const auto darkest = [&](int column) {
      int least = 0xFF;
      for (int row = 0; row < side; ++row) least = std::min<int>(least, pixels[row * stride + column * 4 + 1]);
      return least;
    };
    constexpr int kBackground = 0xE0;
    EXPECT_GE(darkest(0), kBackground) << offer->GetAlternateGlyph(index);
    EXPECT_GE(darkest(side - 2), kBackground) << offer->GetAlternateGlyph(index);
  }
}
