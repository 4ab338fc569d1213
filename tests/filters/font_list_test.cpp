// The data that the filters work on: rows, trees, the find list and the menu's preferences.

#include <fmt/format.h>

#include "folvane/fontmenu/find_list.h"
#include "folvane/fontmenu/velloc_utils.h"
#include "folvane/object/command.h"
#include "font_menu_fixture.h"
#include "fontmenu/browsing_prefs.h"
#include "support/font_files.h"

namespace {

using namespace testing;
using ::Ref;

constexpr FontRowID kRoot = FontHierarchy::kRoot;

// Copies the child IDs into a vector, so that a test can compare them after the tree has changed.
// The two calls of GetChildren must view the same storage, or their iterators would not form one
// range.
std::vector<FontRowID> Children(const FontHierarchy& tree, FontRowID parent) {
  return {tree.GetChildren(parent).begin(), tree.GetChildren(parent).end()};
}

TEST(FontHierarchy, MissingNodesAnswerZeroAndDuplicatesAreAppended) {
  FontHierarchy tree;
  // An empty tree does not hold even its root, so the root's parent is 0. Once a node has been
  // added, the same question answers kParentOfRoot.
  EXPECT_EQ(tree.GetParent(kRoot), 0);
  tree.AddNode(7, kRoot);
  tree.AddNode(7, kRoot);
  // The parent 99 was never added. Node 3 still records it, yet 99 gets no child list, so looking
  // up from 3 succeeds while looking down from 99 counts 0.
  tree.AddNode(3, 99);
  EXPECT_EQ(tree.GetParent(kRoot), FontHierarchy::kParentOfRoot);
  EXPECT_THAT(Children(tree, kRoot), ElementsAre(7, 7));
  // With two children the valid indexes are 0 and 1, so -1 and 2 test the nearest index outside at
  // either end.
  EXPECT_EQ(tree.GetNthChild(-1, kRoot), 0);
  EXPECT_EQ(tree.GetNthChild(2, kRoot), 0);
  EXPECT_EQ(tree.GetChildIndex(3, kRoot), -1);
  EXPECT_EQ(tree.GetParent(3), 99);
  EXPECT_EQ(tree.GetChildCount(99), 0);
}

TEST(FontHierarchy, RemovingLeavesOrphans) {
  FontHierarchy tree;
  // Builds four families of one style each: 1 holds 2, 3 holds 4, 5 holds 6 and 7 holds 8.
  for (const FontRowID family : {1, 3, 5, 7}) {
    tree.AddNode(family, kRoot);
    tree.AddNode(family + 1, family);
  }
  // A range whose first ID lies above its last is empty, so this call removes nothing and 5 stays
  // under the root.
  tree.RemoveRange(5, 3);
  // Both ends are included: 2 and 3 go. Family 1 loses its only child, and 4 stays behind, still
  // naming the removed 3 as its parent.
  tree.RemoveRange(2, 3);
  EXPECT_THAT(Children(tree, kRoot), ElementsAre(1, 5, 7));
  EXPECT_EQ(tree.GetChildCount(1), 0);
  EXPECT_EQ(tree.GetParent(4), 3);
  EXPECT_EQ(tree.GetNthChild(0, 7), 8);

  // The root can be removed like any other node when a range reaches it. Node 6 lies below the
  // range and keeps its parent.
  tree.RemoveRange(7, kRoot);
  EXPECT_FALSE(tree.Contains(kRoot));
  EXPECT_EQ(tree.GetParent(6), 5);
}

// Both ends belong to the range, so {5, 5} holds one row, while {5, 4} and a default range hold
// none.
TEST(CloudRowRange, HoldsNothingWithoutCloudRows) {
  EXPECT_FALSE(CloudRowRange().Contains(0));
  EXPECT_FALSE(CloudRowRange().Contains(kRoot));
  EXPECT_FALSE((CloudRowRange{5, 4}.Contains(5)));
  EXPECT_TRUE((CloudRowRange{5, 5}.Contains(5)));
}

class FontList : public FontMenuFixture {
 protected:
  // Returns the texts of the matches in the order in which the list ranks them. The refresh has to
  // come before the search, because rows take up used or installed fonts only then.
  Texts Search(const KvString& text) const {
    const Ref list = Query<IKillerFindListData>(menu_);
    Source().Refresh();
    list->SearchAndSort(text);
    Texts texts;
    for (const auto* match : list->GetList()) texts.push_back(match->GetText().Utf8());
    return texts;
  }
};

// Recent families come newest first and once each: the uses of Vollkorn Bold and Vollkorn Italic
// share one row, above DejaVu Sans. The separator takes row 2, so the list proper starts at row 3.
TEST_F(FontList, HasRecentFamiliesThenFamiliesWithTheirStyles) {
  Use("Vollkorn Bold");
  Use("DejaVu Sans");
  Use("Vollkorn Italic");
  Source().Refresh();
  Texts top = Rows(kCompleteFontTreeIID);
  // Keeps only the recent rows, the separator and the first two families, so that the check does
  // not spell out the whole list.
  top.resize(5);
  EXPECT_THAT(top, ElementsAre("Vollkorn", "DejaVu Sans", "-", "Blankenburg_UNZ1A", "C059"));
  EXPECT_EQ(Source().GetFirstListRowId(), 3);
  EXPECT_THAT(Rows(kCompleteFontTreeIID, 3), IsEmpty());

  // DejaVu Sans also has a recent row. FindRow must give the one in the list proper, since that
  // one has the styles beneath it: Book at family + 1 and Bold at family + 2.
  const FontRowID family = Source().FindRow("DejaVu Sans").value();
  EXPECT_THAT(Rows(kCompleteFontTreeIID, family), ElementsAre("DejaVu Sans :Book", "DejaVu Sans :Bold"));
  EXPECT_EQ(Source().FindRow("DejaVu Sans :Bold"), family + 2);
  EXPECT_EQ(Source().FindRow("DejaVu Sans :Thin"), std::nullopt);
  EXPECT_EQ(QuerySession<IFontMgr>()->QueryFont(Source().GetRowFontName(family + 2)), Source().GetRowFont(family + 2));
  // Row IDs start at 0, so the row count is the first ID past the end. Its text is empty.
  EXPECT_TRUE(Source().GetRowText(Source().GetRowCount()).IsEmpty());
}

TEST_F(FontList, RowsMoveOnlyAtARefreshAndTheFiltersFollow) {
  Filters().SetSearchString("z003");
  Use("Vollkorn");
  // The use is recorded, but the rows do not move yet: no recent rows precede the list until
  // Refresh, which returns true if it changed something and false the second time.
  EXPECT_EQ(Source().GetFirstListRowId(), 0);
  EXPECT_TRUE(Source().Refresh());
  EXPECT_FALSE(Source().Refresh());
  // The recent rows push Z003 to a higher ID. The shown tree has to be filled again with the new
  // IDs, or the old one would now name another row.
  EXPECT_THAT(Shown(), ElementsAre("Z003"));
}

TEST_F(FontList, TheFamiliesOnlyVariantCanBeNarrowed) {
  Use("Z003");
  // Puts another implementation behind IFontSource for this one boss, in place of the one that the
  // menu uses.
  const BossEntry entry{IFontSource::kIID, kFontFamilySourceImpl};
  const Ref source = Query<IFontSource>(CreateBoss(kUtilsBoss, {&entry, 1}));
  source->SetContents({.accepts = [](const IFontFamily& family) { return family.GetName().StartsWith("DejaVu"); }});
  // The recent Z003 adds no row here, and neither do styles: in the full list Book and Bold follow
  // DejaVu Sans, while here row 1 is already another family.
  ASSERT_EQ(source->GetRowCount(), 3);
  EXPECT_EQ(source->GetRowText(1), "DejaVu Sans Mono");
}

TEST_F(FontList, SearchRanksPrefixesThenPartsThenWords) {
  const Texts matches = Search("ro");
  EXPECT_THAT(matches.front(), StartsWith("Roboto Slab"));
  EXPECT_THAT(matches, Contains("Nimbus Roman Regular"));
  // The first three hold "sans bold" as one piece. In the other three a word such as Mono or
  // Narrow stands between the two, so they match by words alone and come last.
  EXPECT_THAT(Search("sans bold"),
              ElementsAre("DejaVu Sans Bold", "Nimbus Sans Bold", "Nimbus Sans Bold Italic", "DejaVu Sans Mono Bold",
                          "Nimbus Sans Narrow Bold", "Nimbus Sans Narrow Bold Oblique"));
  EXPECT_EQ(Search("bold libertine"), Search("libertine bold"));
  // A text of white space alone counts as no text and finds as many entries as the empty one.
  EXPECT_EQ(Search("\t").size(), Search("").size());
}

TEST_F(FontList, EveryFaceHasExactlyOneEntry) {
  // Gives DejaVu Sans a recent row besides its row in the list, which must not lead to a second
  // entry for its faces.
  Use("DejaVu Sans");
  Texts faces;
  for (const FamilyPtr& family : QuerySession<IFontMgr>()->GetFamilies()) {
    for (const FontPtr& face : family->GetFaces()) faces.push_back(face->GetFullName().Utf8());
  }
  EXPECT_EQ(Search(""), faces);

  // A style that comes without its family's entry before it must not take the entry of another.
  Tree(kCompleteFontTreeIID).AddChild(Source().FindRow("Z003").value() + 1, Source().GetRowCount(), "Z003");
  EXPECT_EQ(Search("z003").size(), 2);

  // The find list offers only what the menu shows, so with no shown rows even the empty text finds
  // nothing.
  Tree(kShownFontTreeIID).Clear();
  EXPECT_THAT(Search(""), IsEmpty());
}

TEST_F(FontList, RowTextsSplitIntoFamilyAndStyle) {
  const Ref names = UtilsBoss::QueryUtils<IFontNameUtils>();
  EXPECT_THAT(names->Split("Inter :Semi Bold"), ElementsAre("Inter", "Semi Bold"));
  EXPECT_THAT(names->Split("Inter"), ElementsAre("Inter"));
  // An empty text gives no parts at all, not one empty part, so callers must not read the first
  // part unchecked.
  EXPECT_THAT(names->Split(""), IsEmpty());
  // The colon separates even without a space before it, and a single space takes its place in the
  // font name.
  EXPECT_EQ(names->ToFontName("Lobster Two:Bold"), "Lobster Two Bold");
}

struct NamesCase {
  KvLocaleId::Language language;
  const char* row;        // of IPA Mincho
  const char* drawnAs;    // the name of its face that its sample and its display name take
  const char* entries;    // that a search for its native name finds
  const char* similar;    // the reference font's name, for IPA Mincho and for DejaVu Sans
  const char* styleOnly;  // the entry of a face whose style alone has a native name
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// NamesCase. Without it a failure would print the bytes of the struct, pointers included.
void PrintTo(const NamesCase& c, std::ostream* out) { *out << c.row; }

class NativeNames : public FontList, public testing::WithParamInterface<NamesCase> {
 protected:
  // The base constructor has already started the host in the default locale. A locale is read only
  // at a start, hence the restart.
  NativeNames() {
    locale_.language = GetParam().language;
    Restart();
  }

  // Makes one string of a list, {"a", "b"} giving "a | b", so that a NamesCase can hold a whole
  // result as a literal. An empty list gives an empty string.
  static std::string Joined(const Texts& texts) {
    std::string joined;
    for (const std::string& text : texts) joined += (joined.empty() ? "" : " | ") + text;
    return joined;
  }

  // Changes the session's reference font, which stays set after the call.
  KvString SimilarName(const KvString& reference) const {
    QuerySession<ISimilarToFontData>()->SetFontName(reference);
    return Filters().GetSimilarToFontName();
  }
};

TEST_P(NativeNames, TheInterfaceShowsOneFormAndEitherFindsTheFont) {
  const NamesCase& c = GetParam();
  const FontRowID row = Source().FindRow("IPAMincho").value();
  EXPECT_EQ(Source().GetRowText(row), c.row);
  EXPECT_EQ(Source().FindRow("IPA明朝"), row);
  // Only the text of a row follows the locale. The font and family names behind it stay in
  // English, so they identify the font in either language.
  EXPECT_EQ(Source().GetRowFontName(row), "IPAMincho");
  EXPECT_EQ(Source().GetRowFamilyName(row), "IPAMincho");
  EXPECT_EQ(FullNameForInterface(*Source().GetRowFont(row)), c.drawnAs);
  EXPECT_EQ(QuerySession<IFontMgr>()->QueryFont(c.drawnAs), Source().GetRowFont(row));

  EXPECT_EQ(Joined(Search("明朝")), c.entries);
  // The name IPAPMincho has a P where "ipam" has its M, so this finds the first of the two fonts
  // only.
  EXPECT_THAT(Search("ipam"), ElementsAre(Search("明朝").front()));
  // The English names are searched in both locales, even where the entries show Japanese ones.
  // This must run before the fixture font is installed, whose name would match as well.
  EXPECT_EQ(Joined(Search("mincho regular")), c.entries);

  const Ref utils = UtilsBoss::QueryUtils<IFontMenuUIUtils>();
  for (const KvString& name :
       {KvString("IPAMincho"), KvString("IPA明朝"), KvString("IPA明朝 Regular"), Source().GetRowFont(row)->GetName()})
    EXPECT_EQ(utils->QueryFamilyOfFontName(name), Family("IPAMincho")) << name.Utf8();
  // A braced list is evaluated from left to right, so each name is read before the next call
  // replaces the reference font.
  EXPECT_EQ(Joined({SimilarName("IPAMincho Regular").Utf8(), SimilarName("DejaVu Sans").Utf8()}), c.similar);

  using test::FontName;
  // Gives a copy of a real font a new name table in which only the style has a Japanese name,
  // while family and full name are in English alone.
  Install("fixture.ttf",
          test::WithTable(test::Contents("/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf"), "name",
                          test::NameTable({{FontName::kFamily, FontName::kEnglish, "Fixture Mincho"},
                                           {FontName::kStyle, FontName::kEnglish, "Regular"},
                                           {FontName::kStyle, FontName::kJapanese, "標準"},
                                           {FontName::kFullName, FontName::kEnglish, "Fixture Mincho Regular"},
                                           {FontName::kPostScriptName, FontName::kEnglish, "FixtureMincho-Regular"}})));
  EXPECT_EQ(Joined(Search("標準")), c.styleOnly);
  EXPECT_EQ(Joined(Search("fixture")), c.styleOnly);
}

TEST_P(NativeNames, AFaceWithoutThemKeepsItsFamilysNativeNameInTheMenusWhicheverFaceIsDefault) {
  const NamesCase& c = GetParam();
  constexpr const char* kGenuine = "/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf";
  // A face of IPA Mincho's that names itself in English alone, as a face made elsewhere may.
  const auto englishOnly = [&](const std::string& style) {
    // Keeps the outlines of the genuine file and changes only its names, so that both faces join
    // the family IPAMincho.
    return test::NamedInEnglishAlone(test::Contents(kGenuine), "IPAMincho", style);
  };
  struct Case {
    const char* plainStyle;  // of the face without native names; none without one
    bool plainLoadsFirst;
    const char* defaultStyle;
    Texts styles;
  };
  // "Book" sorts before "Regular" at the same weight and becomes the default face; "Text" sorts after it.
  const Case cases[] = {{nullptr, false, "Regular", {"Regular"}},
                        {"Book", true, "Book", {"Book", "Regular"}},
                        {"Book", false, "Book", {"Book", "Regular"}},
                        {"Text", true, "Regular", {"Regular", "Text"}},
                        {"Text", false, "Regular", {"Regular", "Text"}}};

  // Each face lies in a sync folder of its own, so that the order of the folders is the order in which they load.
  QuerySession<IFontFolders>()->Exclude({kGenuine});
  // The counter gives each case folders of its own, such as genuine0 and plain0, so no case
  // overwrites a file that an earlier one loaded.
  for (int n = 0; const Case& k : cases) {
    SCOPED_TRACE(fmt::format("{} {}", k.plainStyle ? k.plainStyle : "none", k.plainLoadsFirst ? "first" : "last"));
    const std::string genuine = folder_ / fmt::format("genuine{}", n), plain = folder_ / fmt::format("plain{}", n);
    ++n;
    test::WriteFile(genuine + "/ipam.ttf", test::Contents(kGenuine));
    std::vector<std::string> folders{genuine};
    if (k.plainStyle) {
      test::WriteFile(plain + "/plain.ttf", englishOnly(k.plainStyle));
      // Puts the plain face's folder before or after the genuine one, which decides the face that
      // loads first.
      folders.insert(k.plainLoadsFirst ? folders.begin() : folders.end(), plain);
    }
    QuerySession<IFontFolders>()->SetSyncFolders(folders);
    Source().Refresh();
    // The checks below depend on which face is the default, so the case stops here if the wrong
    // one was chosen.
    ASSERT_EQ(Family("IPAMincho")->GetDefaultFace()->GetStyleName(), k.defaultStyle);

    const std::optional<FontRowID> row = Source().FindRow("IPAMincho");
    ASSERT_TRUE(row);
    EXPECT_EQ(Source().GetRowText(*row).Utf8(), c.row);
    EXPECT_EQ(Source().FindRow("IPA明朝"), row);
    EXPECT_EQ(Family("IPA明朝"), Family("IPAMincho"));

    Texts styleRows, entries;
    for (const std::string& style : k.styles) {
      // A row separates the style with " :", an entry with a space: "IPA明朝 :Book" against "IPA明朝
      // Book".
      styleRows.push_back(std::string(c.row) + " :" + style);
      entries.push_back(std::string(c.row) + " " + style);
    }
    // A family of one face has no row for it.
    if (k.styles.size() == 1) styleRows.clear();
    EXPECT_EQ(Rows(kCompleteFontTreeIID, *row), styleRows);
    // Either form finds every face, that without native names too; IPA P明朝's entry follows those of the native name.
    EXPECT_EQ(Search("ipamincho"), entries);
    // Added only after the check above, because "ipamincho" must not find this font while the
    // native name must.
    entries.push_back(Search("ipapmincho").at(0));
    EXPECT_EQ(Search("明朝"), entries);

    // The name that a face's entry shows finds it, and names it as the reference of similar fonts.
    for (const std::string& style : k.styles) {
      const FontPtr face = Family("IPAMincho")->QueryFace(KvString(style));
      const std::string shown = std::string(c.row) + " " + style;
      EXPECT_EQ(QuerySession<IFontMgr>()->QueryFont(KvString(shown)), face) << shown;
      EXPECT_EQ(SimilarName(face->GetFullName()).Utf8(), shown);
    }
    // The family is among the like fonts of IPA P明朝, by the face that its own first face is as like, whatever that
    // calls itself. The fonts of the case before serve until the new ones are measured.
    ASSERT_TRUE(Eventually([&] {
      // Asks for the family anew at each try, and goes on only once the weight of every face has
      // been measured.
      return std::ranges::all_of(Family("IPAMincho")->GetFaces(), [](const FontPtr& face) {
        return QuerySession<IFontClassifier>()->GetTraits(*face).weight != FontTraits::kUnknown;
      });
    }));
    QuerySession<ISimilarToFontData>()->SetFontName("IPAPMincho Regular");
    Filters().ClearFilters();
    Filters().AddFilter(FilterID::kSimilar);
    // The filter may list the family under its own row or under that of a single style, so either
    // text will do.
    EXPECT_THAT(Shown(), Contains(AnyOf(Eq(c.row), StartsWith(std::string(c.row) + " :"))));
    // The find list covers only shown rows, so a filter left on would narrow the searches of the
    // next case.
    Filters().ClearFilters();
  }
}

INSTANTIATE_TEST_SUITE_P(Locales, NativeNames,
                         testing::Values(NamesCase{KvLocaleId::Language::kEnglish, "IPAMincho", "IPAMincho Regular",
                                                   "IPAMincho Regular | IPAPMincho Regular",
                                                   "IPAMincho Regular | DejaVu Sans Book", "Fixture Mincho Regular"},
                                         NamesCase{KvLocaleId::Language::kJapanese, "IPA明朝", "IPA明朝 Regular",
                                                   "IPA明朝 Regular | IPA P明朝 Regular",
                                                   "IPA明朝 Regular | DejaVu Sans Book", "Fixture Mincho 標準"}),
                         [](const auto& locale) {
                           // Test names may hold only ASCII letters, digits and underscores, so
                           // the language serves as the name and not the row text, which is
                           // Japanese in one case.
                           return locale.param.language == KvLocaleId::Language::kJapanese ? "Japanese" : "English";
                         });

TEST_F(FontList, PreferencesSurviveARestart) {
  ChangeFontMenuPrefs([](FontMenuValues& values) {
    values.previewSize = PreviewSize::kLarge;
    values.sampleText = "Hamburg";
  });
  Use("Vollkorn Bold");
  SetFavoriteFont(*Family("Inter"), true);
  SetFavoriteFont(*Family("Z003"), true);
  // Removing Inter again shows that a removal is kept as well: only Z003 may be left after the
  // restart.
  SetFavoriteFont(*Family("Inter"), false);
  CmdUtils::Process<IVisualFontBrowsingPrefs>(kSetVisualFontBrowsingPrefsCmdBoss, [](auto& prefs) {
    prefs.SetDontShowSyncAlert(true);
    prefs.SetSpareValue(-7);
  });
  // Must be copied before the restart, which destroys the session. The new session opens the same
  // folder, so whatever is equal afterwards was stored there.
  const FontMenuValues before = GetFontMenuPrefs();
  Restart();

  EXPECT_EQ(GetFontMenuPrefs(), before);
  const Ref utils = UtilsBoss::QueryUtils<IFontMenuUIUtils>();
  EXPECT_TRUE(utils->IsInRecentList(*utils->QueryFont("Vollkorn Bold")));
  // The recent list remembers the exact font. Using the bold face does not make Vollkorn itself
  // recent, although the menu's recent row shows just the family.
  EXPECT_FALSE(utils->IsInRecentList(*utils->QueryFont("Vollkorn")));
  EXPECT_THAT(QuerySessionPreferences<IFavoriteFonts>()->Get(), ElementsAre(FavoriteFont::Of(*Family("Z003"))));
  const Ref browsing = QuerySessionPreferences<IVisualFontBrowsingPrefs>();
  EXPECT_TRUE(browsing->GetDontShowSyncAlert());
  // The test never sets this value or the next, so both must come back with their defaults,
  // unaffected by the ones stored beside them.
  EXPECT_FALSE(browsing->GetJapaneseFontsEnabled());
  EXPECT_TRUE(browsing->GetCloudFontsEnabled());
  EXPECT_EQ(browsing->GetSpareValue(), -7);
}

}  // namespace
