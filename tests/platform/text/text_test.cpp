#include <fmt/format.h>
#include <gmock/gmock.h>
#include <sys/stat.h>

#include <cstdio>
#include <random>

#include "folvane/fonts/font_folders.h"
#include "folvane/fonts/font_mgr.h"
#include "folvane/object/event_loop.h"
#include "folvane/object/host_session.h"
#include "folvane/text/selection.h"
#include "folvane/text/text_utils.h"
#include "os/file_system.h"
#include "support/test_support.h"

namespace {

using testing::ElementsAre;

class Host : public testing::Test {
 protected:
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

std::string OutputOf(const std::string& command) {
  const std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::string output(4096, '\0');
  output.resize(std::fread(output.data(), 1, output.size(), pipe.get()));
  return output;
}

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

TEST_F(Fonts, AVariableFamilyInSeveralFilesHasEachStyleOnce) {
  const FamilyPtr inter = fonts_->QueryFamily("Inter");
  EXPECT_EQ(inter->GetFaces().size(), 18U);
  const FontPtr face = inter->QueryFace("Bold Italic");
  EXPECT_THAT(face->GetDesignVector(), ElementsAre(700 * kFixedOne, -10 * kFixedOne));
  EXPECT_EQ(face->GetAxes().at(0).name, "Weight");
}

TEST_F(Fonts, ASyncFolderIsWatchedAndDamagedFilesAreSkipped) {
  const Ref folders = QuerySession<IFontFolders>();
  folders->Exclude({"/usr/share/fonts/truetype/dejavu"});
  test::WriteFile(folder_ / "sync/damaged", test::Contents(test::kCffFontFile).substr(0, 300));
  // Opening a pipe to look at it would wait for good.
  ASSERT_EQ(mkfifo((folder_ / "sync/pipe").c_str(), 0600), 0);
  folders->SetSyncFolders({folder_ / "sync"});
  EXPECT_FALSE(fonts_->QueryFont("DejaVu Serif"));

  test::WriteFile(folder_ / "sync/a1", test::Contents(test::kTrueTypeFontFile));
  ASSERT_TRUE(test::Eventually([&] { return event_loop::RunDueWork(), fonts_->QueryFont("DejaVu Serif") != nullptr; }));
  const FontPtr font = fonts_->QueryFont("DejaVu Serif");
  EXPECT_TRUE(font->GetInfo().synced);

  os::RemoveFile(folder_ / "sync/a1");
  EXPECT_FALSE(font->IsAvailable());
  EXPECT_TRUE(test::Eventually([&] { return event_loop::RunDueWork(), !fonts_->QueryFont("DejaVu Serif"); }));
}

TEST_F(Story, GlyphsEqualThoseOfHbShape) {
  struct Case {
    const char* font;
    const char* text;
    AttributeBossList attributes;
    const char* options;
  };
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
    AttributeBossList all = attributes;
    all.ApplyAttributes(
        {{attr::kFontFamily, fonts_->GetFamilyUID(font->GetFamilyName())}, {attr::kFontStyle, font->GetStyleName()}});

    std::vector<GlyphID> ids;
    for (const GlyphEntry& glyph :
         UtilsBoss::QueryUtils<ITextUtils>()->ComposeGlyphs(*story_, story_->WholeRange(), all))
      ids.push_back(glyph.glyphID);
    EXPECT_EQ(fmt::format("[{}]\n", fmt::join(ids, "|")),
              OutputOf(fmt::format("LC_ALL=C.UTF-8 hb-shape --no-glyph-names --no-positions --no-clusters {} '{}' '{}'",
                                   options, font->GetInfo().file, text)))
        << name << ": " << text;
  }
}

TEST_F(Story, RandomEditsAgreeWithOneValueForEachCharacterAndUndoCompletely) {
  std::mt19937 random(1);
  std::vector<KvReal> sizes{12};
  for (int step = 0; step < 500; ++step) {
    const TextIndex start = random() % story_->TotalLength();
    const RangeData range =
        RangeData{start, static_cast<TextIndex>(start + random() % 6)}.ClampedTo(story_->WholeRange());
    const auto first = sizes.begin() + range.start;
    if (random() % 2 == 0) {
      const KvReal size = 10 + random() % 3;
      Apply({range, {{attr::kPointSize, size}}});
      std::fill_n(first, range.Length(), size);
    } else {
      const std::u32string text = std::u32string(U"ab\rc𝔸e").substr(random() % 7);
      const bool startsText = range.start == 0 || (story_->GetText().substr(range.start - 1).starts_with('\r') &&
                                                   story_->GetText()[range.start] != '\r');
      const KvReal inherited = sizes[range.IsEmpty() && !startsText ? range.start - 1 : range.start];
      CmdUtils::ProcessCommand(story_->ReplaceCmd(range, text));
      sizes.insert(sizes.erase(first, first + range.Length()), text.size(), inherited);
    }
    std::vector<KvReal> stored;
    for (const AttributeRun& run : story_->GetRuns({0, story_->TotalLength()}))
      stored.insert(stored.end(), run.range.Length(), run[attr::kPointSize]);
    ASSERT_EQ(stored, sizes) << "step " << step;
  }
  while (QuerySession<IUndoHistory>()->Undo()) {
  }
  EXPECT_EQ(story_->GetText(), U"\r");
}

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

}  // namespace
