/*
 * Checks which rows the font menu's filters keep, from the traits measured in font files to the
 * lists stored between starts. The helpers first build altered fonts, whose names, stated class or
 * outline force a particular measurement. The fixture then sets a list of filters and reads the
 * rows that remain. Traits become ready some time after a start or an installation, so a test
 * waits for them or polls before it relies on a measured filter. Restarts show what the traits and
 * preference files carry over.
 */
#include <chrono>
#include <filesystem>
#include <numbers>

#include "folvane/object/listener.h"
#include "folvane/object/preference_file.h"
#include "font_menu_fixture.h"
#include "os/file_system.h"
#include "os/process.h"
#include "plugin/implementation_ids.h"
#include "support/font_files.h"

namespace {

using namespace testing;
using ::Ref;
using namespace std::string_literals;
using enum FilterID;

// PostScript names may not contain blanks, so "Sans Marker" becomes "SansMarker-Regular".
std::string PostScriptName(std::string family) {
  std::erase(family, ' ');
  return family + "-Regular";
}

/// A packaged font as a family of its own, stating the class `familyClass` in its OS/2 table when one is given.
std::string Renamed(const std::string& file, const std::string& family, std::optional<std::uint16_t> familyClass = {}) {
  using test::FontName;
  // The whole name table is replaced, so none of the packaged font's names remain to tie the copy
  // to its old family.
  std::string font =
      test::WithTable(test::Contents(file), "name",
                      test::NameTable({{FontName::kFamily, FontName::kEnglish, family},
                                       {FontName::kStyle, FontName::kEnglish, "Regular"},
                                       {FontName::kFullName, FontName::kEnglish, family + " Regular"},
                                       {FontName::kPostScriptName, FontName::kEnglish, PostScriptName(family)}}));
  if (!familyClass) return font;
  std::string os2 = test::TableOf(font, "OS/2");
  // Byte offset of the 16-bit family class in the OS/2 table. Font files store numbers with the
  // high byte first, so 0x900 is written as 09 and then 00.
  constexpr std::size_t kFamilyClassAt = 30;
  os2[kFamilyClassAt] = static_cast<char>(*familyClass >> 8);
  os2[kFamilyClassAt + 1] = static_cast<char>(*familyClass & 0xFF);
  return test::WithTable(font, "OS/2", os2);
}

/// A closed curve of eight quadratic arcs around an ellipse, clockwise or not.
std::vector<test::OutlinePoint> Ellipse(KvPoint center, KvPoint radii, bool clockwise) {
  constexpr int kArcs = 8;
  // The control point lies where the tangents at the two ends meet. Each end is an eighth of pi,
  // 22.5 degrees, away from it, which puts it at 1 / cos 22.5 degrees, about 1.082 times the
  // radius.
  const double reach = 1 / std::cos(std::numbers::pi / kArcs);  // of the control point between two ends
  std::vector<test::OutlinePoint> points;
  for (int k = 0; k < 2 * kArcs; ++k) {
    // Sixteen steps of 22.5 degrees: even ones are ends on the curve, odd ones control points
    // pushed outwards. With y pointing up, falling angles run clockwise.
    const double angle = (clockwise ? -1 : 1) * std::numbers::pi * k / kArcs, scale = k % 2 ? reach : 1;
    points.push_back({static_cast<std::int16_t>(std::lround(center.x + radii.x * scale * std::cos(angle))),
                      static_cast<std::int16_t>(std::lround(center.y + radii.y * scale * std::sin(angle))),
                      k % 2 == 0});
  }
  return points;
}

/// DejaVu Serif as "Upright Stress", with an "o" whose sides are thickest exactly across, at a little over three
/// times its top and bottom; a little off the horizontal they are under three times as thick.
std::string WithUprightStress(const FontPtr& dejaVuSerif) {
  const auto o = static_cast<std::uint16_t>(dejaVuSerif->GetGlyphIDs(U"o").at(0));
  // The sides are 620 - 527 = 93 units thick, top and bottom 540 - 510 = 30, a ratio of 3.1. With
  // the centre at the outer radii the shape starts at 0 on both axes.
  constexpr KvPoint kCenter{620, 540}, kOuter{620, 540}, kInner{527, 510};
  // The two curves run in opposite directions, which makes the inner one a hole and not a second
  // filled shape.
  return test::WithOutline(Renamed(test::kTrueTypeFontFile, "Upright Stress"), o,
                           {Ellipse(kCenter, kOuter, true), Ellipse(kCenter, kInner, false)});
}

class FontFilters : public FontMenuFixture {
 protected:
  // Starts from an empty list, so nothing is left of an earlier call, and adds the filters in the
  // given order, which the active list keeps.
  Texts Only(std::initializer_list<FilterID> ids) {
    Filters().ClearFilters();
    for (const FilterID id : ids) Filters().AddFilter(id);
    return Shown();
  }

  // The name is set before the filter is added, so the list is never built for an earlier font.
  Texts SimilarTo(const KvString& font) {
    QuerySession<ISimilarToFontData>()->SetFontName(font);
    return Only({kSimilar});
  }

  static FilterIDs Active() { return QuerySessionPreferences<IActiveFontFilterListData>()->GetFilterIDs(); }
};

TEST_F(FontFilters, ClassesAndPropertiesAreMeasuredFromTheFiles) {
  const struct {
    FilterID filter;
    Texts kept, dropped;
  } cases[] = {
      {kSerif,
       {"EB Garamond", "DejaVu Serif", "Nimbus Roman", "Vollkorn"},
       {"DejaVu Sans", "Roboto Slab", "IPAPMincho"}},
      {kSansSerif,
       {"DejaVu Sans", "Nimbus Sans", "URW Gothic"},
       {"EB Garamond", "Inter", "DejaVu Sans Mono", "Sans Marker"}},
      {kMonospaced, {"DejaVu Sans Mono", "Nimbus Mono PS"}, {"DejaVu Sans"}},
      {kSlabSerif, {"Roboto Slab"}, {"DejaVu Serif"}},
      {kBlackletter, {"Blankenburg_UNZ1A", "Ornamental Broken"}, {"Z003"}},
      {kScript, {"Dancing Script", "Z003"}, {"EB Garamond"}},
      {kDecorative,
       {"Linux Libertine Initials O", "Ornamental Plain"},
       {"Blankenburg_UNZ1A", "D050000L", "Ornamental Broken"}},
      {kHandwritten, {"Sans Marker"}, {"DejaVu Sans"}},
      {kLowercaseFigures, {"Vollkorn", "EB Garamond"}, {"DejaVu Serif"}},
      {kUppercaseFigures, {"DejaVu Serif"}, {"Vollkorn", "Inter"}},
      {kCapitalsOnly, {"Linux Libertine Initials O"}, {"Linux Libertine O"}},
      {kCondensed, {"Nimbus Sans Narrow"}, {"Nimbus Sans"}},
      {kRegularWeight, {"C059", "URW Gothic"}, {"Inter", "URW Bookman"}},
      {kLowXHeight, {"Dancing Script"}, {"DejaVu Sans", "D050000L"}},
      {kHighXHeight, {"DejaVu Sans"}, {"Dancing Script"}},
      {kLowContrast, {"Nimbus Sans"}, {"Nimbus Roman"}},
      // Capitals stand in for the small letters that a font lacks.
      {kHighContrast, {"Nimbus Roman", "Linux Libertine Initials O", "Upright Stress"}, {"Nimbus Sans"}},
      {kOpenType, {"EB Garamond", "Vollkorn", "Inter"}, {"C059"}},
  };
  // Sans serif and ornamental are stated for want of a better word: a name or a shape narrows them; a plain shape
  // leaves ornamental as it is stated.
  Install("marker.ttf", Renamed("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "Sans Marker"));
  constexpr std::uint16_t kOrnamental = 0x900;
  Install("broken.ttf",
          Renamed("/usr/share/fonts/truetype/blankenburg/Blankenburg_UNZ1A.ttf", "Ornamental Broken", kOrnamental));
  Install("plain.ttf", Renamed("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf", "Ornamental Plain", kOrnamental));
  // All four altered fonts are installed before the wait, so that their traits are measured along
  // with the packaged ones.
  Install("stress.ttf", WithUprightStress(QuerySession<IFontMgr>()->QueryFont("DejaVu Serif")));
  WaitForTraits();
  for (const auto& [filter, kept, dropped] : cases) {
    SCOPED_TRACE(ToNumber(filter));
    // Rows in neither list are let through, so the table need not name every installed family.
    EXPECT_THAT(Only({filter}), AllOf(IsSupersetOf(kept), Each(Not(AnyOfArray(dropped)))));
  }
}

TEST_F(FontFilters, WeightsChooseStylesAndCombineWithAClass) {
  WaitForTraits();
  Only({kLightWeight});
  EXPECT_THAT(ShownStyles("Roboto Slab"), ElementsAre("Roboto Slab :Thin", "Roboto Slab :Light"));
  Only({kRegularWeight});
  // The four styles of Roboto Slab fall into exactly one weight each: Thin and Light, Regular,
  // Bold.
  EXPECT_THAT(ShownStyles("Roboto Slab"), ElementsAre("Roboto Slab :Regular"));
  Only({kHeavyWeight});
  EXPECT_THAT(ShownStyles("Roboto Slab"), ElementsAre("Roboto Slab :Bold"));
  EXPECT_THAT(ShownStyles("Vollkorn"), Contains("Vollkorn :Medium"));
  // Vollkorn is a serif with heavy styles and is still left out, so one of the two weights is not
  // enough: a family must offer both.
  EXPECT_THAT(Only({kHeavyWeight, kSerif, kLightWeight}), ElementsAre("URW Bookman"));
}

TEST_F(FontFilters, TheListFillsByItselfOnceTheTraitsAreReady) {
  // Read before any wait, while no traits are ready. The polls below set no filter again, so the
  // rows have to appear without one.
  EXPECT_THAT(Only({kSlabSerif}), IsEmpty());
  EXPECT_TRUE(Eventually([&] { return Shown() == Texts{"Roboto Slab"}; }));
  Sync("Regular");
  Only({kHandwritten});
  EXPECT_TRUE(Eventually([&] { return Shown() == Texts{"Comic Neue"}; }));
}

TEST_F(FontFilters, SimilarFontsOfASerifFaceAreMostlySerifFaces) {
  WaitForTraits();
  const Texts serifs = Only({kSerif});
  const Texts similar = SimilarTo("Linux Libertine O");
  ASSERT_EQ(similar.size(), 20);
  for (const std::string& row : std::span(similar).first(5)) {
    // Similar fonts come as single styles, the serif list as families, so a row such as "Family
    // :Style" is cut back to "Family" first.
    EXPECT_THAT(serifs, Contains(KvString(row).Before(" :").Utf8()));
    EXPECT_THAT(row, Not(AnyOf(HasSubstr("Bold"), HasSubstr("Italic"))));
  }
  // The family name given above is completed to the full name of one of its fonts.
  EXPECT_EQ(Filters().GetSimilarToFontName(), "Linux Libertine O Regular");
  EXPECT_THAT(SimilarTo("No Such Font"), IsEmpty());
}

TEST_F(FontFilters, FavoritesLeaveOutTheRecentRowsAndNarrowWithOthers) {
  EXPECT_THAT(Only({kFavorites}), IsEmpty()) << "no favourites, no rows";
  for (const char* name : {"Vollkorn", "DejaVu Sans"}) SetFavoriteFont(*Family(name), true);
  Use("Vollkorn");
  WaitForTraits();
  // Vollkorn is also a recent font, yet it appears once: the recent rows are not part of the
  // result.
  EXPECT_THAT(Only({kFindTab, kFavorites}), ElementsAre("DejaVu Sans", "Vollkorn"));
  EXPECT_THAT(ShownStyles("DejaVu Sans"), SizeIs(2));
  EXPECT_THAT(Only({kFavorites, kSerif}), ElementsAre("Vollkorn"));
  // The search works on top of kFavorites and kSerif, which are still active, and picks single
  // styles where the family name does not match.
  Filters().SetSearchString("black");
  EXPECT_THAT(Shown(), ElementsAre("Vollkorn :Black", "Vollkorn :Black Italic"));

  // The first family of the list, right after the recent rows, counts like any other.
  const std::string first = Source().GetRowText(Source().GetFirstListRowId()).Utf8();
  SetFavoriteFont(*Family(first), true);
  Filters().ClearSearchString();
  EXPECT_THAT(Only({kFavorites}), ElementsAre(first, "DejaVu Sans", "Vollkorn"));
}

TEST_F(FontFilters, PropertiesLeaveOutTheRecentRows) {
  Use("Vollkorn");
  WaitForTraits();
  for (const FilterID filter : {kLowercaseFigures, kHeavyWeight}) {
    SCOPED_TRACE(ToNumber(filter));
    // A recent font would otherwise be listed twice, and the row "-" would show up with the recent
    // rows.
    EXPECT_THAT(Only({filter}), AllOf(Contains("Vollkorn").Times(1), Not(Contains("-"))));
  }
}

TEST_F(FontFilters, RecentlyAddedPutsNewFontsFirstAndRemembersThem) {
  Use("Vollkorn");
  WaitForTraits();
  Sync("Regular");
  EXPECT_THAT(Only({kCloudFonts}), ElementsAre("Comic Neue"));
  const std::size_t faces = Only({kRecentlyAdded}).size();
  // The new font may be missing from the first result, so the row count taken above is a lower
  // bound and the order is polled for.
  ASSERT_TRUE(Eventually([&] { return Shown().size() >= faces && Shown().front() == "Comic Neue"; }));

  const auto added = [] {
    return QuerySession<IFontClassifier>()->GetTraits(*Family("Comic Neue")->GetDefaultFace()).added;
  };
  // The time of arrival must survive the restart. The folder is synced again afterwards, and that
  // must not count as a new arrival.
  const auto before = added();
  Restart();
  Sync("Regular");
  WaitForTraits();
  EXPECT_EQ(added(), before);

  // The search has taken the recent rows away already, so no others may be skipped in their place.
  Filters().SetSearchString("dejavu serif");
  EXPECT_THAT(Shown(), UnorderedElementsAre("DejaVu Serif :Book", "DejaVu Serif :Bold"));

  // A family of two styles comes as its styles, both as new as its first font.
  Filters().ClearSearchString();
  Sync("Bold");
  Only({kRecentlyAdded});
  ASSERT_TRUE(Eventually([&] { return Shown().size() > faces; }));
  const Texts newest = Shown();
  // Both styles carry the same time, so their order among themselves is left open.
  EXPECT_THAT(Texts(newest.begin(), newest.begin() + 2),
              UnorderedElementsAre("Comic Neue :Regular", "Comic Neue :Bold"));
  EXPECT_THAT(newest, Not(Contains("Comic Neue")));
}

TEST_F(FontFilters, ADamagedTraitsFileIsMeasuredAgain) {
  WaitForTraits();
  const std::string path = os::RoamingFolder() + "/FontTraits";
  // The application has to end before the file is cut, as it stores its traits when it quits and
  // would write over the damage.
  Quit();
  test::WriteFile(path, test::Contents(path).substr(0, 1000));
  Start();
  WaitForTraits();
  EXPECT_THAT(Only({kSlabSerif}), ElementsAre("Roboto Slab"));
}

TEST_F(FontFilters, AFontFileChangedInPlaceIsMeasuredAgain) {
  Sync("Regular");
  // Only is called in every pass, so the filter is set anew each time until the measurement is
  // ready.
  ASSERT_TRUE(Eventually([&] { return Only({kHandwritten}) == Texts{"Comic Neue"}; }));

  // The same file, now of a monospaced font, and younger than the measures taken of it.
  const std::filesystem::path file = folder_ / "synced/Regular";
  const auto measured = std::filesystem::last_write_time(file);
  test::WriteFile(file, test::Contents("/usr/share/fonts/truetype/firacode/FiraCode-Regular.ttf"));
  // Set by hand, because the rewrite could otherwise carry the same time stamp as the first
  // version and pass for unchanged.
  std::filesystem::last_write_time(file, measured + std::chrono::seconds(1));
  EXPECT_TRUE(Eventually([&] {
    // The changed file is noticed through a refresh, so each pass asks for one.
    Source().Refresh();
    return std::ranges::count(Only({kMonospaced}), "Fira Code") == 1;
  }));
  EXPECT_THAT(Only({kHandwritten}), Not(Contains("Fira Code")));
}

TEST_F(FontFilters, ATraitsFileOfAnOlderVersionIsMeasuredAgainButKeepsWhenEachFontArrived) {
  WaitForTraits();
  // A file older than its arrival: a record that counts as none would date the font by the file.
  const std::filesystem::path file = folder_ / "synced/Regular";
  test::WriteFile(file, test::Contents("/usr/share/fonts/opentype/comic-neue/ComicNeue-Regular.otf"));
  // With the file 5000 days old, an arrival time taken from the file is far from the recorded one,
  // and the comparison after the restart can tell them apart.
  std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now() - std::chrono::days(5000));
  // Used in both starts, since the sync folders must be named again after each. It returns once
  // the classifier knows when the font was added.
  const auto install = [&] {
    QuerySession<IFontFolders>()->SetSyncFolders({folder_ / "synced"});
    Source().Refresh();
    const auto added = [] {
      return QuerySession<IFontClassifier>()->GetTraits(*Family("Comic Neue")->GetDefaultFace()).added;
    };
    EXPECT_TRUE(Eventually([&] { return added().has_value(); }));
    return added();
  };
  const auto arrived = install();
  ASSERT_TRUE(arrived);

  const std::string path = os::RoamingFolder() + "/FontTraits";
  Quit();
  std::string record = test::Contents(path);
  // The file opens with its version, four bytes with the lowest first. The s suffix keeps the zero
  // bytes, at which a plain literal would end.
  ASSERT_EQ(record.substr(0, 4), "\2\0\0\0"s);
  // Turns version 2 into version 1 and leaves the rest of the record as it was.
  record[0] = 1;
  test::WriteFile(path, record);
  Start();
  EXPECT_EQ(install(), arrived);
  EXPECT_THAT(Only({kSlabSerif}), ElementsAre("Roboto Slab"));
  // The traits are written when the application ends, so the new version can be read only after
  // this.
  Quit();
  EXPECT_EQ(test::Contents(path).substr(0, 4), "\2\0\0\0"s) << "measured again and stored";
}

TEST_F(FontFilters, UnfilteredStoresAnEmptyTreeUnlessAllClassesWereChosen) {
  int broadcasts = 0;
  const Listener listener(menu_, kShownFontTreeIID, [&] { ++broadcasts; });
  Filters().ApplyFilters();
  EXPECT_THAT(Shown(), IsEmpty());
  Filters().SetAllClassesInactive(false);
  Filters().ApplyFilters();
  EXPECT_EQ(Shown(), Rows(kCompleteFontTreeIID));

  Filters().AddFilter(kFindTab);
  Filters().AddFilter(kFindTab);
  Filters().RemoveFilter(kSerif);
  // The two ApplyFilters calls and the first kFindTab make three. Adding an active filter again,
  // or removing one that is not active, rebuilds nothing.
  EXPECT_EQ(broadcasts, 3);
  EXPECT_THAT(Only({kExploreTab}), IsEmpty());
}

TEST_F(FontFilters, SimilarFontsStandInForTheOtherFiltersAndGiveThemBack) {
  Only({kFavorites, kSerif, kSimilar});
  // Adding kSimilar a second time must not save the list again, or kSimilar itself would replace
  // the saved kFavorites and kSerif.
  Filters().AddFilter(kSimilar);
  EXPECT_THAT(Active(), ElementsAre(kSimilar));
  // A search ends the view of similar fonts: the saved filters return to the active list and the
  // saved list is emptied.
  Filters().SetSearchString("a");
  EXPECT_THAT(Active(), ElementsAre(kFavorites, kSerif));
  EXPECT_THAT(Filters().GetSavedFilterList(), IsEmpty());
  Filters().AddFilter(kMonospaced, /*exclusive=*/true);
  EXPECT_THAT(Active(), ElementsAre(kMonospaced));
  EXPECT_EQ(Filters().GetActiveClassification(), kMonospaced);
}

TEST_F(FontFilters, OnlyAnAnnouncedChangeIsLogged) {
  // No change was announced for kFindTab, so it leaves no event. The announcement for kFavorites
  // is used up by the rebuild it causes, and the further ApplyFilters adds nothing.
  Filters().AddFilter(kFindTab);
  Filters().SetLastChangedFilter(kFavorites);
  Filters().AddFilter(kFavorites);
  Filters().ApplyFilters();
  EXPECT_THAT(QuerySession<IAnalytics>()->GetEvents().size(), 1);
  EXPECT_THAT(QuerySession<IAnalytics>()->GetEvents().back(), FieldsAre("font_menu", "Favorite", "noResultsFound_OFA"));

  // Adding a filter that is already active announces nothing, and no later rebuild logs it.
  Filters().SetLastChangedFilter(kFavorites);
  Filters().AddFilter(kFavorites);
  EXPECT_EQ(Filters().GetLastChangedFilter(), kNone);
  Filters().ApplyFilters();
  EXPECT_THAT(QuerySession<IAnalytics>()->GetEvents().size(), 1);
}

TEST_F(FontFilters, TheActiveListIsStoredAsACountAndIdentifiers) {
  const std::string path = os::RoamingFolder() + "/Preferences";
  Only({kRecentlyAdded, kFavorites});
  Restart();
  EXPECT_THAT(Active(), ElementsAre(kRecentlyAdded, kFavorites));
  PreferenceFile file = PreferenceFile::Parse(test::Contents(path)).value();
  // A count of 2 and then two identifiers, 0x2D for kRecentlyAdded and 1 for kFavorites, in the
  // order they were added. Each number takes four bytes, lowest first, so the record has 12 bytes.
  EXPECT_EQ(file.records[kActiveFontFilterListDataImpl], "\2\0\0\0\x2D\0\0\0\1\0\0\0"s);

  // A second save of the list, now empty, takes the place of the first.
  Filters().ClearFilters();
  Restart();
  EXPECT_THAT(Active(), IsEmpty());
  EXPECT_EQ(PreferenceFile::Parse(test::Contents(path)).value().records[kActiveFontFilterListDataImpl], "\0\0\0\0"s);

  // The first count is minus one as a signed number and gives an empty list. The second promises
  // over two thousand million entries, but the data holds one whole identifier, 7 for kSerif, and
  // a stray byte; the whole one is kept.
  const std::pair<std::string, FilterIDs> damaged[] = {{"\xFF\xFF\xFF\xFF\7\0\0\0"s, {}},
                                                       {"\xFF\xFF\xFF\x7F\7\0\0\0\1"s, {kSerif}}};
  for (const auto& [bytes, expected] : damaged) {
    // The application quits before the record is replaced, since its own save would otherwise
    // overwrite the damaged bytes.
    Quit();
    file.records[kActiveFontFilterListDataImpl] = bytes;
    test::WriteFile(path, file.Serialize());
    Start();
    EXPECT_EQ(Active(), expected);
  }
}

TEST_F(FontFilters, TheCalculatedCacheKeepsItsTwoValuesApart) {
  const Ref cache = QuerySession<IFontCalculatedFilterCache>();
  std::uint32_t value = 0;
  cache->SetValue2("a", 5);
  // Setting the second value must not make the first appear present, and a failed read still
  // writes kNoValue to its output.
  EXPECT_FALSE(cache->GetValue1("a", value));
  EXPECT_EQ(value, IFontCalculatedFilterCache::kNoValue);
  cache->SetValue1("a", 4);
  EXPECT_TRUE(cache->GetValue2("a", value));
  EXPECT_EQ(value, 5);
}

}  // namespace
