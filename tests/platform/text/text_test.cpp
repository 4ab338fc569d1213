/*
 * Checks font lookup, font watching and text layout against outside yardsticks: the names and
 * styles that installed fonts carry, the output of the hb-shape tool, a plain list with one size
 * per character, and a composition made from nothing. A temporary folder backs a session, and the
 * font manager and the active story are queried from that session. Tests change the story through
 * commands, then read back its runs, glyphs or a Composition. The tests name fonts by family or by
 * path under /usr/share/fonts, so those fonts and hb-shape must be installed where they run.
 */
#include <fmt/format.h>
#include <gmock/gmock.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdio>
#include <random>

#include "folvane/fontmenu/font_measures.h"
#include "folvane/fonts/font_folders.h"
#include "folvane/fonts/font_mgr.h"
#include "folvane/object/event_loop.h"
#include "folvane/object/host_session.h"
#include "folvane/object/locale.h"
#include "folvane/text/composition.h"
#include "folvane/text/selection.h"
#include "folvane/text/text_utils.h"
#include "os/controls.h"
#include "os/file_system.h"
#include "support/test_support.h"

namespace {

using testing::ElementsAre;

// The order of the members matters: the session is built on the folder's path, and the font
// manager and the story can be queried once the session exists. Destruction runs the other way, so
// both references go before the session, and the session before its folder. The two aliases below
// give one fixture two suite names.
class Host : public testing::Test {
 protected:
  // WholeRange() leaves out the return that closes the story, so that return survives each
  // replacement. The new text takes over the formatting of the first character replaced, so a test
  // that sets text twice must also reset the sizes it depends on.
  void SetText(std::string_view text) {
    CmdUtils::ProcessCommand(story_->ReplaceCmd(story_->WholeRange(), ToUtf32(text)));
  }
  void Apply(AttributeEdit edit) { CmdUtils::ProcessCommand(story_->ApplyCmd({std::move(edit)})); }

  test::TempFolder folder_;
  HostSession session_{folder_.Path()};
  Ref<IFontMgr> fonts_ = QuerySession<IFontMgr>();
  Ref<ITextModel> story_ = QueryActiveStory();
};
using Fonts = Host;
using Story = Host;

// Runs the command through the shell and keeps at most 4096 bytes of what it prints. The exit
// status is not looked at, so a command that fails shows up as output that differs from the
// expected one.
std::string OutputOf(const std::string& command) {
  const std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::string output(4096, '\0');
  output.resize(std::fread(output.data(), 1, output.size(), pipe.get()));
  return output;
}

// A family name alone gives its Regular face. Fontconfig would answer an alias such as "serif"
// with some installed font, so getting nothing here shows that no such match slips through. A
// family that is not installed still gets a UID that leads back to its name.
TEST_F(Fonts, AreFoundByEachOfTheirNamesAndNeverSubstituted) {
  const FontPtr bold = fonts_->QueryFont("Vollkorn Bold");
  ASSERT_TRUE(bold);
  EXPECT_EQ(fonts_->QueryFont(bold->GetName()), bold);
  EXPECT_EQ(fonts_->QueryFont("Vollkorn")->GetStyleName(), "Regular");
  EXPECT_EQ(fonts_->QueryFont("Nimbus Roman")->GetInfo().type, IKvFont::Type::kType1);
  EXPECT_EQ(fonts_->QueryFont("IPAMincho")->GetInfo().script, FontScript::kJapanese);
  EXPECT_FALSE(fonts_->QueryFont("Vollkorn Nonesuch"));
  EXPECT_FALSE(fonts_->QueryFont("serif"));
  EXPECT_EQ(fonts_->GetFamilyName(fonts_->GetFamilyUID("Not Installed")), "Not Installed");
}

// IPAMincho shows as "IPAMincho" in an English session and as "IPA明朝" in a Japanese one, while its
// native name is "IPA明朝" in both. EB Garamond reads the same everywhere because its native form
// equals its first name.
TEST(FontNames, TheNativeFormFollowsTheFontsScriptAndTheInterfaceChoosesTheFormThatItShows) {
  using enum KvLocaleId::Language;
  struct Case {
    const char* name;    // as Fontconfig lists it first
    const char* native;  // in the language of the font's script
    const char* shownInJapanese;
  };
  // An older name in the first name's language, "EB Garamond 12", is no translation.
  const Case cases[] = {{"IPAMincho", "IPA明朝", "IPA明朝"},
                        {"IPAPMincho", "IPA P明朝", "IPA P明朝"},
                        {"EB Garamond", "EB Garamond", "EB Garamond"},
                        {"DejaVu Sans", "DejaVu Sans", "DejaVu Sans"}};
  for (const auto language : {kEnglish, kJapanese}) {
    // The language is given when a session is made, so each language gets a session and a folder
    // of its own.
    const test::TempFolder folder;
    const HostSession session(folder.Path(), {.language = language});
    const Ref fonts = QuerySession<IFontMgr>();
    for (const Case& c : cases) {
      SCOPED_TRACE(fmt::format("{} under language {}", c.name, static_cast<int>(language)));
      const FamilyPtr family = fonts->QueryFamily(c.name);
      ASSERT_TRUE(family);
      const FontPtr& face = family->GetDefaultFace();
      EXPECT_EQ(family->GetNativeName(), c.native);
      EXPECT_EQ(family->GetDisplayName(), language == kJapanese ? c.shownInJapanese : c.name);
      // Native names are expected exactly where the two forms differ: true for IPAMincho, false
      // for DejaVu Sans.
      EXPECT_EQ(face->HasNativeNames(), std::string_view(c.name) != c.native);
      // Either form finds the family, its faces and the face's style, and the text keeps the first.
      EXPECT_EQ(fonts->QueryFamily(c.native), family);
      EXPECT_EQ(fonts->QueryFont(face->GetNativeFullName()), face);
      EXPECT_EQ(family->QueryFace(face->GetNativeStyleName()), face);
      // The UID must lead to the first name even where the interface shows the native one, so text
      // does not change with the language of the session.
      EXPECT_EQ(fonts->GetFamilyName(fonts->GetFamilyUID(family->GetName())), c.name);
    }
    EXPECT_THAT(fonts->QueryFamily("IPAMincho")->GetDefaultFace()->GetInfo().familyNames,
                ElementsAre(LocalizedName{"ja", "IPA明朝"}));
    // The tail of "IPA明朝" is no name of its own: a family is not found by a part of its name.
    EXPECT_FALSE(fonts->QueryFamily("明朝"));
  }
}

// A style counted once for each file that offers it would push the number of faces above 18. The
// design vector holds one value for each axis, in units of kFixedOne, so the 700 of Bold stands
// first, where the Weight axis is.
TEST_F(Fonts, AVariableFamilyInSeveralFilesHasEachStyleOnce) {
  const FamilyPtr inter = fonts_->QueryFamily("Inter");
  EXPECT_EQ(inter->GetFaces().size(), 18U);
  const FontPtr face = inter->QueryFace("Bold Italic");
  EXPECT_THAT(face->GetDesignVector(), ElementsAre(700 * kFixedOne, -10 * kFixedOne));
  EXPECT_EQ(face->GetAxes().at(0).name, "Weight");
}

TEST_F(Fonts, ASyncFolderIsWatchedAndDamagedFilesAreSkipped) {
  const Ref folders = QuerySession<IFontFolders>();
  // The installed DejaVu fonts are excluded so that DejaVu Serif can come from the sync folder
  // alone.
  folders->Exclude({"/usr/share/fonts/truetype/dejavu"});
  test::WriteFile(folder_ / "sync/damaged", test::Contents(test::kCffFontFile).substr(0, 300));
  // Opening a pipe to look at it would wait for good.
  ASSERT_EQ(mkfifo((folder_ / "sync/pipe").c_str(), 0600), 0);
  // The damaged font, cut to its first 300 bytes, and the pipe are already in place, so the first
  // scan has to get past both.
  folders->SetSyncFolders({folder_ / "sync"});
  EXPECT_FALSE(fonts_->QueryFont("DejaVu Serif"));

  test::WriteFile(folder_ / "sync/a1", test::Contents(test::kTrueTypeFontFile));
  // Each try runs the event loop's due work and then asks again; the comma operator makes the
  // second value the lambda's answer.
  ASSERT_TRUE(test::Eventually([&] { return event_loop::RunDueWork(), fonts_->QueryFont("DejaVu Serif") != nullptr; }));
  const FontPtr font = fonts_->QueryFont("DejaVu Serif");
  EXPECT_TRUE(font->GetInfo().synced);

  os::RemoveFile(folder_ / "sync/a1");
  // Asked before any due work has run: the font itself must notice at once that its file is gone,
  // while the manager may take until the next lines to drop it.
  EXPECT_FALSE(font->IsAvailable());
  EXPECT_TRUE(test::Eventually([&] { return event_loop::RunDueWork(), !fonts_->QueryFont("DejaVu Serif"); }));
}

// The sync folder's files are read through the file layer alone, and a listing refused is no folder emptied.
TEST_F(Fonts, ASyncFolderThatCannotBeListedKeepsItsFontsAndAFileThatCannotBeReadIsSkipped) {
  const Ref folders = QuerySession<IFontFolders>();
  folders->Exclude({"/usr/share/fonts/truetype/dejavu"});
  const std::string sync = folder_ / "sync";
  test::WriteFile(sync + "/a1", test::Contents(test::kTrueTypeFontFile));
  folders->SetSyncFolders({sync});
  ASSERT_TRUE(fonts_->QueryFont("DejaVu Serif"));

  // Atomic because the file layer that asks the hook takes calls from any thread.
  std::atomic<int> listings = 0;
  std::atomic<bool> unlistable = true;
  // Installed after the first scan has found the font, so that scan is not counted. A listing is
  // counted before it may be refused; otherwise the wait for a refused listing would never end.
  // The file a2 stays unreadable throughout.
  const os::ReadFaults faults([&](const std::string& path) {
    if (path == sync) ++listings;
    if (path == sync && unlistable) return std::make_error_code(std::errc::permission_denied);
    if (path == sync + "/a2") return std::make_error_code(std::errc::permission_denied);
    return std::error_code();
  });
  // The number is a running total since the hook was installed, not the listings since the last
  // call, hence 1, 2 and 3 below.
  const auto rescanned = [&](int times) {
    return test::Eventually([&] { return event_loop::RunDueWork(), listings >= times; });
  };
  // An empty file holds no font; it is there to change the folder and so bring about a new
  // listing.
  test::WriteFile(sync + "/a3", "");
  ASSERT_TRUE(rescanned(1));
  // The count rises when the listing is asked for, which is before its result can have been used.
  // One more turn of the loop gives a wrong result the chance to show.
  event_loop::RunDueWork();
  EXPECT_TRUE(fonts_->QueryFont("DejaVu Serif")) << "a folder that could not be listed was taken for an empty one";

  // Lifted before a2 is written, so that the listing which a2 brings about succeeds.
  unlistable = false;
  test::WriteFile(sync + "/a2", test::Contents(test::kTrueTypeFontFile));
  ASSERT_TRUE(rescanned(2));
  event_loop::RunDueWork();
  EXPECT_TRUE(fonts_->QueryFont("DejaVu Serif"));
  // Now a2, a copy of the same font, is the one file left that could supply DejaVu Serif. The font
  // must vanish, since a2 can be read only by going around the file layer.
  os::RemoveFile(sync + "/a1");
  ASSERT_TRUE(rescanned(3));
  EXPECT_TRUE(test::Eventually([&] { return event_loop::RunDueWork(), !fonts_->QueryFont("DejaVu Serif"); }))
      << "a file that the file layer refuses to read was read all the same";
}

// A mask of 0 means that the font belongs to no class. Nimbus Roman from the same folder is the
// control: without it, a measurer that put every font in no class would pass.
TEST_F(Fonts, ASymbolFontIsOfNoClassOfLettersWhatItsSymbolsLookLike) {
  // The same symbols as the Type 1 font of the fonts that tests see, in a format with a table that says what they are.
  constexpr std::string_view kFolder = "/usr/share/fonts/opentype/urw-base35/";
  const FontMeasurer measurer;
  const auto classOf = [&](std::string_view file, const char* family) {
    const IKvFont::Info font{.family = family, .file = std::string(kFolder) + std::string(file)};
    return ClassMaskOf(font, measurer.Measure(font));
  };
  EXPECT_EQ(classOf("StandardSymbolsPS.otf", "Standard Symbols PS"), 0U);
  EXPECT_EQ(classOf("D050000L.otf", "D050000L"), 0U);
  EXPECT_EQ(classOf("NimbusRoman-Regular.otf", "Nimbus Roman"), MaskOf(FontClass::kSerif)) << "and letters still are";
}

TEST_F(Fonts, AnOIsAsAngularAsItsCounterWhereverTheFileListsIt) {
  const FontMeasurer measurer;
  const auto angularity = [&](const std::string& file) {
    // The family name is the same for each file, so a difference in the result comes from the
    // file's outlines.
    return measurer.Measure({.family = "Any", .file = file}).angularity;
  };
  // The bold italic lists the round counter of its "o" first, and its outer contour has long strokes, which would
  // move it away from its neighbours among similar fonts.
  EXPECT_EQ(angularity("/usr/share/fonts/opentype/linux-libertine/LinLibertine_RZI.otf"), 0);
  EXPECT_EQ(angularity("/usr/share/fonts/opentype/linux-libertine/LinLibertine_R.otf"), 0);
  EXPECT_GT(angularity("/usr/share/fonts/truetype/blankenburg/Blankenburg_UNZ1A.ttf"), 0.6) << "a broken counter";
}

// The attributes of a case and its hb-shape options must ask for the same features, or the two
// sides differ for no fault of the composer.
TEST_F(Story, GlyphsEqualThoseOfHbShape) {
  struct Case {
    const char* font;
    const char* text;
    AttributeBossList attributes;
    const char* options;
  };
  // Some options make up for what hb-shape does by itself. It would turn on fraction features
  // around U+2044, which the composer is expected not to do. Inter is a variable font, so the file
  // alone does not say Bold. A Type 1 font needs FreeType's functions, as HarfBuzz's own read
  // OpenType tables.
  const Case cases[] = {
      {"Vollkorn Regular", "Quest office 2030", {}, ""},
      {"Vollkorn Regular",
       "Quest office 2030",
       {{attr::kLigatures, false}, {attr::kStylisticSets, 2}},
       "--features=-liga,-clig,ss01"},
      {"Vollkorn Bold",
       "Stop 1st",
       {{attr::kCapitalMode, caps::kSmallCaps}, {attr::kFigureStyle, figures::kTabularLining}},
       "--features=smcp,tnum,lnum"},
      {"EB Garamond 12 Italic",
       "Quest 21st",
       {{attr::kSwash, true}, {attr::kOrdinals, true}},
       "--features=swsh,cswh,ordn"},
      {"Inter Bold",
       "Add 1/2 to 406",
       {{attr::kFractions, true}, {attr::kSlashedZero, true}},
       "--features=frac,zero --variations=wght=700"},
      {"Inter Regular", "1\u20442", {}, "--features=-frac,-numr,-dnom"},
      {"DejaVu Sans Book", "\u0633\u0644\u0627\u0645", {}, ""},
      {"Nimbus Roman Regular", "Type one", {}, "--font-funcs=ft"},
  };
  for (const auto& [name, text, attributes, options] : cases) {
    const FontPtr font = fonts_->QueryFont(name);
    ASSERT_TRUE(font) << name;
    SetText(text);
    // The font is laid over the case's attributes and handed to ComposeGlyphs, so the story's own
    // formatting stays untouched.
    AttributeBossList all = attributes;
    all.ApplyAttributes(
        {{attr::kFontFamily, fonts_->GetFamilyUID(font->GetFamilyName())}, {attr::kFontStyle, font->GetStyleName()}});

    std::vector<GlyphID> ids;
    for (const GlyphEntry& glyph :
         UtilsBoss::QueryUtils<ITextUtils>()->ComposeGlyphs(*story_, story_->WholeRange(), all))
      ids.push_back(glyph.glyphID);
    // The glyphs 5 and 9 would give "[5|9]", the form that hb-shape prints without names,
    // positions and clusters. It lists right-to-left text in visual order, so the Arabic case also
    // fixes the order of ComposeGlyphs. The UTF-8 locale lets it read the text, and the single
    // quotes mean that no case may contain one.
    EXPECT_EQ(fmt::format("[{}]\n", fmt::join(ids, "|")),
              OutputOf(fmt::format("LC_ALL=C.UTF-8 hb-shape --no-glyph-names --no-positions --no-clusters {} '{}' '{}'",
                                   options, font->GetInfo().file, text)))
        << name << ": " << text;
  }
}

TEST_F(Story, RandomEditsAgreeWithOneValueForEachCharacterAndUndoCompletely) {
  // A fixed seed gives the same edits on each run, so a failing step can be reached again.
  std::mt19937 random(1);
  // The model holds one size per character, the closing return included: an empty story is one
  // character at 12 points.
  std::vector<KvReal> sizes{12};
  for (int step = 0; step < 500; ++step) {
    // The closing return keeps the length above zero, so the remainder is defined. The start may
    // fall on that return, which means the end of the text; clamping then keeps the return itself
    // out of the range.
    const TextIndex start = random() % story_->TotalLength();
    const RangeData range =
        RangeData{start, static_cast<TextIndex>(start + random() % 6)}.ClampedTo(story_->WholeRange());
    const auto first = sizes.begin() + range.start;
    if (random() % 2 == 0) {
      const KvReal size = 10 + random() % 3;
      Apply({range, {{attr::kPointSize, size}}});
      std::fill_n(first, range.Length(), size);
    } else {
      // Six code points, cut from the front by 0 to 6 of them: 6 leaves an empty text, which makes
      // the step a plain deletion. The return splits paragraphs, and the letter outside the basic
      // plane would show up any counting in UTF-16 units.
      const std::u32string text = std::u32string(U"ab\rc𝔸e").substr(random() % 7);
      // True at the start of the story or of a paragraph that has text. In an empty paragraph the
      // next character is a return, so there the size comes from the return before it.
      const bool startsText = range.start == 0 || (story_->GetText().substr(range.start - 1).starts_with('\r') &&
                                                   story_->GetText()[range.start] != '\r');
      // Replaced text takes the size of the first character it replaces; inserted text takes that
      // of the character before it, or of the one after it at the start of a paragraph. With sizes
      // 10 and 12 in one paragraph, inserting at 1 gives 10, and replacing {1, 2} gives 12. This
      // must be read before the command, while the model and the story still match.
      const KvReal inherited = sizes[range.IsEmpty() && !startsText ? range.start - 1 : range.start];
      CmdUtils::ProcessCommand(story_->ReplaceCmd(range, text));
      sizes.insert(sizes.erase(first, first + range.Length()), text.size(), inherited);
    }
    std::vector<KvReal> stored;
    // Runs are spread out to one size per character, so the check does not depend on how the story
    // divides or joins its runs.
    for (const AttributeRun& run : story_->GetRuns({0, story_->TotalLength()}))
      stored.insert(stored.end(), run.range.Length(), run[attr::kPointSize]);
    ASSERT_EQ(stored, sizes) << "step " << step;
  }
  // Undo() returns false once no step is left, which ends the loop.
  while (QuerySession<IUndoHistory>()->Undo()) {
  }
  EXPECT_EQ(story_->GetText(), U"\r");
}

TEST_F(Story, APreviewLeavesNoStepAndNeverBecomesTheStateThatCommandsAndUndoWorkOn) {
  const auto sizesOf = [&](const std::vector<AttributeRun>& runs) {
    std::vector<KvReal> each;
    for (const AttributeRun& run : runs) each.insert(each.end(), run.range.Length(), run[attr::kPointSize]);
    return each;
  };
  // What the text is drawn with, and what it has: the second is what the panels show and commands change.
  const auto sizes = [&] { return sizesOf(story_->GetShownRuns(story_->WholeRange())); };
  const auto ownSizes = [&] { return sizesOf(story_->GetRuns(story_->WholeRange())); };
  SetText("abcdef");
  Apply({{0, 3}, {{attr::kPointSize, 10}}});
  const Ref history = QuerySession<IUndoHistory>();
  // Counted after the setup, so any step that a preview adds would show in the comparison below.
  const std::size_t steps = history->GetUndoStepNames().size();
  const Composition plain(*story_, 400);

  story_->ShowPreview({{{1, 2}, {{attr::kPointSize, 20}}}, {{4, 5}, {{attr::kPointSize, 20}}}});
  EXPECT_THAT(sizes(), ElementsAre(10, 20, 10, 12, 20, 12));
  EXPECT_THAT(ownSizes(), ElementsAre(10, 10, 10, 12, 12, 12));
  const Composition previewed(*story_, 400, &plain);
  EXPECT_GT(previewed.Height(), plain.Height()) << "the text is drawn with the preview";
  // A new preview takes the place of the last one rather than adding to it: characters 1 and 4
  // fall back to 10 and 12.
  story_->ShowPreview({{{2, 4}, {{attr::kPointSize, 24}}}});
  EXPECT_THAT(sizes(), ElementsAre(10, 10, 24, 24, 12, 12));
  EXPECT_THAT(ownSizes(), ElementsAre(10, 10, 10, 12, 12, 12));
  EXPECT_EQ(history->GetUndoStepNames().size(), steps);
  story_->EndPreview();
  EXPECT_THAT(sizes(), ElementsAre(10, 10, 10, 12, 12, 12));
  // Built on the composition that had the preview, so it must notice that those paragraphs changed
  // back instead of reusing them.
  EXPECT_EQ(Composition(*story_, 400, &previewed).Height(), plain.Height());

  // An edit while a preview shows is made on the text's own formatting, and undo goes back to that.
  story_->ShowPreview({{{0, 6}, {{attr::kPointSize, 20}}}});
  // The edit ends the preview: characters 0 to 3 show 10, 10, 10 and 12 again, not 20.
  Apply({{4, 6}, {{attr::kPointSize, 30}}});
  EXPECT_THAT(sizes(), ElementsAre(10, 10, 10, 12, 30, 30));
  history->Undo();
  EXPECT_THAT(sizes(), ElementsAre(10, 10, 10, 12, 12, 12));
}

// The paragraph value 3 is applied at an empty range and still covers all of "abcd". With 1 on
// "b", the characters resolve to 3, 1, 3, 3 and then 0 in the second paragraph. Repeats are
// dropped and the order of first appearance is kept, giving 3, 1, 0.
TEST_F(Story, TheSuiteGivesDistinctResolvedValuesInOrderAndTheCharacterWinsOverItsParagraph) {
  SetText("abcd\ref");
  Apply({{1, 1}, {{attr::kCharacterAlignment, 3}}, {}, Strand::kParagraph});
  Apply({{1, 2}, {{attr::kCharacterAlignment, 1}}});
  QuerySelection<ITextSelection>()->SelectFrame();

  const Ref suite = QuerySelection<ITextAttributeSuite>();
  std::vector<KvReal> values;
  for (const Attribute& value : suite->GetAttrValues(attr::kCharacterAlignment)) values.push_back(value.AsNumber());
  EXPECT_THAT(values, ElementsAre(3, 1, 0));
  EXPECT_EQ(suite->GetState({attr::kCharacterAlignment, 1}), FeatureState::kMixed);
  EXPECT_EQ(suite->GetState({attr::kLigatures, true}), FeatureState::kOn);
}

// Position 1 lies between "A" and "V", which metrics draw together; position 3 is the end of the
// text and has no pair. Kerning applied at a caret is stored on the character before it, here
// index 0. The typed "x" lands at index 1 and must not take that value, unlike a point size, which
// inserted text does inherit.
TEST_F(Story, KerningAtACaretGoesToThePairAndIsNotInheritedByTypedText) {
  SetText("AVA");
  EXPECT_LT(UtilsBoss::QueryUtils<ITextUtils>()->ComputePairKern(*story_, 1, kMetricsKerningBoss), 0);
  EXPECT_FALSE(UtilsBoss::QueryUtils<ITextUtils>()->ComputePairKern(*story_, 3, kMetricsKerningBoss));

  const Ref selection = QuerySelection<ITextSelection>();
  selection->SelectText({1, 1});
  QuerySelection<ITextAttributeSuite>()->ApplyAttributes({{attr::kKerning, 0.05}});
  selection->TypeText(U"x");
  EXPECT_EQ(story_->GetRunAt(0)[attr::kKerning], 0.05);
  EXPECT_EQ(story_->GetRunAt(1)[attr::kKerning], kKernByMethod);
}

/// What a composition answers for every position, and its picture.
std::string Portrait(const Composition& composition, TextIndex length) {
  // Wider than the 200 units at which the caller composes, as the height below is larger than the
  // text's, so that ink reaching past the edges is compared too.
  constexpr int kWidth = 240;
  std::string portrait = fmt::format("height {}\n", composition.Height());
  // The upper bound is included, so the position after the last character is asked as well.
  for (TextIndex i = 0; i <= length; ++i) {
    const KvRect caret = composition.CaretAt(i);
    const RangeData line = composition.LineOf(i);
    portrait += fmt::format("{}: {} {}-{} line {}-{} up {} down {} at {}\n", i, caret.left, caret.top, caret.bottom,
                            line.start, line.end, composition.MoveVertically(i, -1), composition.MoveVertically(i, 1),
                            composition.IndexAt({caret.left + 1, caret.top + 1}));
  }
  for (const KvRect& rect : composition.RectsOf({0, length}))
    portrait += fmt::format("{} {} {} {}\n", rect.left, rect.top, rect.right, rect.bottom);

  const auto height = static_cast<int>(std::ceil(composition.Height())) + 40;
  const Owned<cairo_surface_t, cairo_surface_destroy> surface(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, height));
  const Owned<cairo_t, cairo_destroy> context(cairo_create(surface.get()));
  composition.Draw(context.get());
  // Cairo may hold drawing back; the flush completes it before the pixels are read directly.
  cairo_surface_flush(surface.get());
  const auto* pixels = reinterpret_cast<const char*>(cairo_image_surface_get_data(surface.get()));
  // Takes whole rows by an explicit count, as the pixels contain zero bytes. A composition 100
  // units high gives 140 rows of 960 bytes, or 134,400 bytes.
  portrait.append(pixels, cairo_image_surface_get_stride(surface.get()) * height);
  return portrait;
}

TEST_F(Story, TheHighlightOfALineStopsWhereTheLineBelowBegins) {
  struct Case {
    const char* what;
    KvReal firstSize;
    KvReal leading;
  };
  const Case cases[] = {
      {"a larger word above, automatic leading", 30, kAutoLeading},
      {"leading tighter than the type", 12, 9},
      {"one size, automatic leading", 12, kAutoLeading},
  };
  for (const auto& [what, firstSize, leading] : cases) {
    SetText("Large words above\rhigh little letters that follow\rand the last line");
    // Resets the whole text first, because SetText carried over the size of the previous case's
    // first word. The larger first word has to be applied after this.
    Apply({story_->WholeRange(), {{attr::kPointSize, 12.0}, {attr::kLeading, leading}}});
    Apply({{0, 5}, {{attr::kPointSize, firstSize}}});
    const Composition composition(*story_, 400);
    const std::vector<KvRect> rects = composition.RectsOf(story_->WholeRange());
    // The three paragraphs each fit on one line at this width, so there is one rectangle for each.
    ASSERT_EQ(rects.size(), 3U) << what;
    for (std::size_t i = 0; i < rects.size(); ++i) {
      if (i + 1 < rects.size()) {
        EXPECT_LE(rects[i].bottom, rects[i + 1].top) << what << ", line " << i;
      }
      // Keeps the check above from passing with flattened rectangles: the 30-point line must be at
      // least 15 high, the 12-point lines at least 6.
      EXPECT_GE(rects[i].Height(), (i == 0 ? firstSize : 12) / 2) << what << ", line " << i;
    }
  }
}

// A right-to-left stretch is mirrored in place: the first character of its word goes to its right end, and the words
// around it keep their places.
TEST_F(Story, ARightToLeftStretchIsMirroredInItsOwnPlace) {
  struct Case {
    const char* text;
    RangeData stretch;  ///< The word and the blank that the shaper gives it.
  };
  // The stretch stands in the middle, at the start and at the end of the line. In the first case
  // the four letters are 3 to 6 and the blank is 7, hence {3, 8}; in the last no blank follows,
  // hence {3, 7}.
  const Case cases[] = {
      {"ab \u0633\u0644\u0627\u0645 cd", {3, 8}},
      {"\u0633\u0644\u0627\u0645 cd", {0, 5}},
      {"ab \u0633\u0644\u0627\u0645", {3, 7}},
  };
  const FontPtr font = fonts_->QueryFont("DejaVu Sans Book");
  for (const auto& [text, stretch] : cases) {
    SetText(text);
    Apply(
        {story_->WholeRange(),
         {{attr::kFontFamily, fonts_->GetFamilyUID(font->GetFamilyName())}, {attr::kFontStyle, font->GetStyleName()}}});
    const Composition composition(*story_, 400);
    const auto rect = [&](TextIndex start, TextIndex end) { return composition.RectsOf({start, end}).at(0); };
    const KvRect mirrored = rect(stretch.start, stretch.end);
    EXPECT_NEAR(mirrored.left, stretch.start > 0 ? rect(0, stretch.start).right : 0, 0.01) << text;
    // Checked only where text follows the stretch, which leaves out the last case.
    if (stretch.end + 1 < story_->WholeRange().end) {
      EXPECT_NEAR(mirrored.right, rect(stretch.end, stretch.end + 1).left, 0.01) << text;
    }
    // The right edge of the first character meets that of the whole stretch, which is what tells
    // mirrored text from text merely kept in place.
    EXPECT_NEAR(rect(stretch.start, stretch.start + 1).right, mirrored.right, 0.01) << text;
  }
}

// Each composition is built on the one before it, so a paragraph wrongly reused would be carried
// into later steps and be caught by comparing answers and pixels with a composition made afresh.
TEST_F(Story, ComposingOnlyWhatAnEditTouchedGivesWhatComposingTheWholeStoryGives) {
  constexpr KvReal kWidth = 200;
  SetText(
      "One paragraph that is long enough to break into a few lines here.\r"
      "Another, with \u0633\u0644\u0627\u0645 in it and \u65E5\u672C\u8A9E\u306E\u6587\u3002\r"
      "Short.\r\rThe last paragraph, after an empty one.");
  const UID inter = fonts_->GetFamilyUID("Inter");
  const std::vector<AttributeBossList> formats{
      {{attr::kPointSize, 18.0}},
      {{attr::kTracking, 0.2}, {attr::kUnderline, true}},
      {{attr::kNoBreak, true}},
      {{attr::kPosition, position::kSuperscript}, {attr::kBaselineShift, 3.0}},
      {{attr::kFontFamily, inter}, {attr::kFontStyle, KvString("Bold")}},
      {{attr::kHorizontalScale, 1.5}},
  };
  const std::u32string insertions[] = {U"x", U" ", U"word ", U"\r", U"a\rb", U"-", U"\u0644\u0627"};
  const Ref history = QuerySession<IUndoHistory>();

  std::mt19937 random(7);
  std::optional<Composition> incremental(std::in_place, *story_, kWidth);
  for (int step = 0; step < 160; ++step) {
    const TextIndex start = random() % story_->TotalLength();
    const RangeData range =
        RangeData{start, static_cast<TextIndex>(start + random() % 12)}.ClampedTo(story_->WholeRange());
    // Replaces, deletes, formats characters, sets a paragraph leading of 10 to 29, undoes or
    // redoes. The last two may find nothing to do, and the step then checks an unchanged story.
    switch (random() % 6) {
      case 0: CmdUtils::ProcessCommand(story_->ReplaceCmd(range, insertions[random() % std::size(insertions)])); break;
      case 1: CmdUtils::ProcessCommand(story_->ReplaceCmd(range, U"")); break;
      case 2: Apply({range, formats[random() % formats.size()]}); break;
      case 3: Apply({range, {{attr::kLeading, 10.0 + random() % 20}}, {}, Strand::kParagraph}); break;
      case 4: history->Undo(); break;
      default: history->Redo(); break;
    }
    // Made beside the old composition and moved over it afterwards, since the old one is read
    // while the new one is built.
    std::optional<Composition> next(std::in_place, *story_, kWidth, &*incremental);
    incremental = std::move(next);
    ASSERT_EQ(Portrait(*incremental, story_->TotalLength()),
              Portrait(Composition(*story_, kWidth), story_->TotalLength()))
        << "step " << step;
  }

  // A key composes its own paragraph again, and nothing else.
  SetText("First paragraph.\rSecond paragraph.\rThird paragraph.\rFourth.");
  const Composition whole(*story_, kWidth);
  EXPECT_EQ(whole.ComposedParagraphs(), 4U);
  // "First paragraph." and its return fill 0 to 16, so position 20 is inside the second paragraph.
  CmdUtils::ProcessCommand(story_->ReplaceCmd({20, 20}, U"x"));
  const Composition typed(*story_, kWidth, &whole);
  EXPECT_EQ(typed.ComposedParagraphs(), 1U);
  Apply({{0, 3}, {{attr::kPointSize, 20.0}}});
  const Composition sized(*story_, kWidth, &typed);
  EXPECT_EQ(sized.ComposedParagraphs(), 1U);
  // Removes the return at 16, which joins the first two paragraphs and leaves three. Just the
  // joined one is composed again, while another width spares none of the three.
  CmdUtils::ProcessCommand(story_->ReplaceCmd({16, 17}, U""));
  EXPECT_EQ(Composition(*story_, kWidth, &sized).ComposedParagraphs(), 1U) << "the two that were joined";
  EXPECT_EQ(Composition(*story_, kWidth * 2, &sized).ComposedParagraphs(), 3U) << "at another width";
}

}  // namespace
