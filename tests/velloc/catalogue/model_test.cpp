#include "catalogue/family_reader.h"
#include "catalogue/font_tags.h"
#include "fixtures.h"
#include "mirrant/sync_service.h"
#include "os/clock.h"

namespace vl {
namespace {

class VellocModel : public LibraryTest {
 protected:
  VellocModel() { service->Hold(RequestKind::kFont); }

  static std::string FontJson(const std::string& id, const std::string& family, const std::string& style,
                              const std::string& more = "", const std::string& moreInSync = "") {
    return R"({"name":")" + family + " " + style + R"(","preferred_family_name":")" + family +
           R"(","preferred_subfamily_name":")" + style + R"(","family":{"slug":"s"},)" + more + R"("font":{"sync":{)" +
           moreInSync + R"("font_id":")" + id + R"("}}})";
  }

  /// The first font is the display font.
  static std::string FamilyJson(const std::vector<std::string>& fonts, const std::string& more = "") {
    return R"({"slug":"s","matched_font_count":1,)" + more + R"("display_font":)" + fonts[0] + R"(,"fonts":)" +
           List(fonts) + "}";
  }

  /// Families "1" to `count`, each of one font, ranked by their name.
  static std::vector<std::string> RankedFamilies(int count) {
    std::vector<std::string> families;
    for (int rank = 1; rank <= count; ++rank) {
      const std::string name = std::to_string(rank);
      families.push_back(FamilyJson({FontJson("x-" + name + "-v", name, "R")}, R"("featured_rank":)" + name + ","));
    }
    return families;
  }

  static std::string List(const std::vector<std::string>& elements) {
    std::string text;
    for (const std::string& element : elements) text += (text.empty() ? "" : ",") + element;
    return "[" + text + "]";
  }

  void Load(const std::string& catalog) {
    Terminate();
    service->AnswerNextWith(RequestKind::kCatalog, catalog);
    Start();
  }

  static std::string LocalTime(os::WallTimePoint time) {
    const std::tm fields = os::ToLocalTime(time);
    char text[32];
    return {text, std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S.000Z", &fields)};
  }
};

TEST_F(VellocModel, AFontAnswersWhatItsRecordSays) {
  Load(List(
      {FamilyJson({FontJson("x-1-v", "Alpha", "Bold",
                            R"("postscript_name":"Alpha-B","localized_names":{"en":"E","ja":"J"},)"
                            R"("filters":["cl:sl","cl:se","??","wt:h","wd:c","xh:r","ct:h","cp:co","ns:lc"],)",
                            R"("type":"ttf","font_size":77,"similar_fonts":[{"font_id":"x-3-v"},{"font_id":"x-9-v"},)"
                            R"({"font_id":"x-2-v"},{"font_id":"a-./../x-b"},{"font_id":"x-1-v"},{"font_id":""}],)"),
                   FontJson("x-2-v", "Alpha", "Odd", R"("localized_names":7,"default_language":"JA",)",
                            R"("type":"OTF","font_size":"9",)"),
                   FontJson("x-3-v", "Alpha Split", "Kana", R"("default_language":"ja","filters":["cl:ss"],)")})}));

  const VLFont font = Family("Alpha").GetDisplayFont();
  EXPECT_EQ(font.GetFontName() + "|" + font.GetStyleName() + "|" + font.GetPostScriptName(), "Alpha Bold|Bold|Alpha-B");
  EXPECT_EQ(font.GetLocalizedName(VLLanguage::kDefault) + font.GetLocalizedName(VLLanguage::kJapanese), "EJ");
  EXPECT_EQ(std::tuple(font.GetFontType(), font.GetFontFileSize()), std::tuple(VLFontType::kTrueType, 77));
  EXPECT_EQ(
      std::tuple(font.GetFontClassification(), font.GetFontWeight(), font.GetFontWidth(), font.GetFontXHeight(),
                 font.GetFontContrast(), font.GetFontCapitals(), font.GetFontNumerals()),
      std::tuple(VLFontClassification::kSerif, VLFontWeight::kHeavy, VLFontWidth::kCondensed, VLFontXHeight::kRegular,
                 VLFontContrast::kHigh, VLFontCapitals::kCapitalsOnly, VLFontNumerals::kLowerCase));
  EXPECT_THAT(font.GetSimilarFonts(),
              ElementsAre(testing::Property(&VLFont::GetNbID, "x-3-v"), testing::Property(&VLFont::GetNbID, "x-2-v")));
  EXPECT_EQ(font.GetFamily()->GetNumFonts(), 2);

  const VLFont odd = Family("Alpha").GetNthFont(1);
  EXPECT_EQ(std::tuple(odd.GetFontType(), odd.GetFontFileSize(), odd.GetDefaultLanguage()),
            std::tuple(VLFontType::kOther, 0, VLLanguage::kDefault));

  const VLFontFamily split = Family("Alpha Split");
  EXPECT_EQ(split.GetFamilySlug(), "s");
  EXPECT_EQ(split.GetDisplayFont().GetFontFilePath(), fontsFolder + ".3");
  EXPECT_EQ(split.GetDisplayFont().GetFontClassification(), VLFontClassification::kAny);
  EXPECT_TRUE(split.GetNthFont(1).IsEmpty());
}

TEST_F(VellocModel, UnreadableRecordsAreLeftOutAndTouchNothing) {
  test::WriteFile(cacheFolder + "x", "no font");
  Load(List({"null", "7", R"({"slug":"s"})", R"({"slug":"s","matched_font_count":0,"display_font":3,"fonts":[]})",
             FamilyJson({FontJson("a-./../x-b", "Escape", "Regular")}),
             FamilyJson({FontJson("x-1-v", "Good", "Regular"), R"({"name":"Half"})",
                         FontJson("a-./../x-b", "Good", "Bad"), FontJson("x-2-v", "Good", "Bold")})}));
  EXPECT_THAT(Names(VLGetExploreFonts()), ElementsAre("Good"));
  EXPECT_EQ(Family("Good").GetNumFonts(), 2);
  EXPECT_THAT(
      errors.All(),
      testing::AllOf(SizeIs(6), Each(testing::FieldsAre(VLErrorCode::Error_JsonParseError, testing::_, false))));
  // A display font that is no object is an unreadable font, not an unreadable family.
  EXPECT_EQ(errors.All().at(2).text, "FontManager::CreateFontFromJson: Exception occurred while parsing json.");
  EXPECT_EQ(test::Contents(cacheFolder + "x"), "no font");

  Load(R"({"no":"list"})");
  EXPECT_EQ(VLGetExploreFonts().GetNumFontFamilies(), 0);
}

TEST_F(VellocModel, TheOrderIgnoresCaseAndMayGroupByLanguage) {
  const std::string catalog =
      List({FamilyJson({FontJson("x-1-v", "c", "R")}), FamilyJson({FontJson("x-2-v", "D", "R")}),
            FamilyJson({FontJson("x-3-v", "Ca", "R", R"("default_language":"ja",)")}),
            FamilyJson({FontJson("x-4-v", "a", "R")})});
  const auto order = [&](VLLanguage language, bool grouped, bool ownFirst, bool keepOthers) {
    std::tie(params.language, params.allFontsCatalog, params.ownLanguageFirst, params.keepOtherLanguages) =
        std::tie(language, grouped, ownFirst, keepOthers);
    Load(catalog);
    return Names(VLGetExploreFonts());
  };
  using enum VLLanguage;
  EXPECT_THAT(order(kDefault, false, true, true), ElementsAre("a", "c", "Ca", "D"));
  EXPECT_THAT(order(kDefault, true, true, true), ElementsAre("a", "c", "D", "Ca"));
  EXPECT_THAT(order(kDefault, true, true, false), ElementsAre("a", "c", "D"));
  EXPECT_THAT(order(kJapanese, true, true, false), ElementsAre("Ca", "a", "c", "D"));
  EXPECT_THAT(order(kJapanese, true, false, false), ElementsAre("a", "c", "D", "Ca"));
  EXPECT_TRUE(os::Exists(cacheFolder + ".m/.1.1.0/.ja_JP/.nb_tracking"));
}

TEST_F(VellocModel, AFilterKeepsOnlyTheFontsThatMeetEveryCriterion) {
  Load(List({FamilyJson({FontJson("x-1-v", "A", "Regular", R"("filters":["cl:se","wt:r"],)"),
                         FontJson("x-2-v", "A", "Heavy", R"("filters":["cl:se","wt:h"],)"),
                         FontJson("x-3-v", "A", "Black", R"("filters":["cl:se","wt:h"],)")}),
             FamilyJson({FontJson("x-4-v", "B", "Regular", R"("filters":["cl:se","wt:r"],)"),
                         FontJson("x-5-v", "B", "Bold", R"("filters":["cl:ss","wt:h"],)")},
                        R"("public_at":")" + LocalTime(os::WallTime()) + R"(",)")}));
  const VLFontSet all = VLGetExploreFonts();
  const VLFontSet heavySerifs =
      all.Filter({.classification = VLFontClassification::kSerif, .weight = VLFontWeight::kHeavy});
  EXPECT_THAT(Names(heavySerifs), ElementsAre("A"));
  EXPECT_EQ(heavySerifs.GetNthFontFamily(0).GetNumFonts(), 2);
  EXPECT_EQ(heavySerifs.GetNthFontFamily(0).GetDisplayFont().GetStyleName(), "Black");
  EXPECT_EQ(Family("A").GetNumFonts(), 3);

  EXPECT_THAT(Names(all.Filter({.weight = VLFontWeight{4}, .numerals = VLFontNumerals{3}})), ElementsAre("A", "B"));
  EXPECT_THAT(Names(all.Filter({.recentOnly = true})), ElementsAre("B"));
  EXPECT_THAT(Names(all.Filter({.favoritesOnly = true})), IsEmpty());
  Family("B").AddToFavorites(false);
  Family("A").GetNthFont(1).Sync(false, true);
  EXPECT_THAT(Names(all.Filter({.favoritesOnly = true})), ElementsAre("B"));
  EXPECT_THAT(Names(all.Filter({.syncedOnly = true})), ElementsAre("A"));
}

TEST_F(VellocModel, FilteringAnOldSetLeavesTheNewCatalogueAlone) {
  Start();
  const VLFontSet old = VLGetExploreFonts();
  service->AnswerNextWith(
      RequestKind::kCatalog,
      List({FamilyJson({FontJson("nb-a1-v1", "New", "R", "", R"("similar_fonts":[{"font_id":"nb-a1-v1"}],)")})}));
  Refresh();
  EXPECT_EQ(old.Filter({}).GetNumFontFamilies(), 3);
  EXPECT_EQ(Family("New").GetNthFont(0).GetSimilarFonts().at(0).GetFamilyName(), "New");
}

TEST_F(VellocModel, ARefreshKeepsTheFontsOfAFamilyThatIsLeftOutOfTheSet) {
  auto fonts = Fonts(1);
  for (auto& font : fonts) font.language = "ja";
  service->SetFonts(fonts);
  params.keepOtherLanguages = false;
  const mirrant::SyncService sync(*service, params.userID);
  Start();
  os::SetModifiedTime(catalogFile, os::WallTime() + 1h);
  Refresh();
  VLFont font = Find({"Family1-Bold"}).first.at(0).second;
  font.Sync(true, true);
  EXPECT_TRUE(Eventually([&] { return font.GetSyncStatus() == VLFontSyncStatus::kSynced; }));
}

TEST(VellocTags, ATagIsKnownOnlyByItsWholeText) {
  for (const std::string_view near :
       {std::string_view("\0cl:de", 6), std::string_view("cl:de "), std::string_view("cl:d"),
        std::string_view("cl:dex"), std::string_view("xcl:de"), std::string_view()}) {
    FontTags tags;
    tags.Add(near);
    EXPECT_EQ(tags.Classification(), VLFontClassification::kAny) << near;
  }
  FontTags tags;
  for (const std::string_view known : {"cl:de", "ns:lc", "cp:ul", "wt:l"}) tags.Add(known);
  EXPECT_EQ(std::tuple(tags.Classification(), tags.Numerals(), tags.Capitals(), tags.Weight()),
            std::tuple(VLFontClassification::kDecorative, VLFontNumerals::kLowerCase,
                       VLFontCapitals::kUpperAndLowerCase, VLFontWeight::kLight));
}

TEST_F(VellocModel, RecentMeansThirtyOneDaysInLocalTime) {
  setenv("TZ", "EAST-9", /*replace=*/1);
  tzset();
  const auto limit = os::WallTime() - std::chrono::days(31);
  EXPECT_TRUE(IsRecentlyPublished(LocalTime(limit)));
  EXPECT_TRUE(IsRecentlyPublished(LocalTime(os::WallTime() + 24h)));
  for (const std::string& text :
       {LocalTime(limit - 2h), std::string(), std::string("2999-01"), std::string("2100-13-01T00:00:00"),
        std::string("2200-01-01 00:00:00"), std::string("+-2200-01-01T00:00:00"), std::string("22000-01-01T00:00:00"),
        std::string("2200-01-01T:00:00")}) {
    EXPECT_FALSE(IsRecentlyPublished(text)) << text;
  }
  // The fields may be short, signed or led by blanks.
  for (const std::string& text : {std::string("2200-1-1T0:0:0"), std::string(" 2200-+1- 1T00:00:00Z")}) {
    EXPECT_TRUE(IsRecentlyPublished(text)) << text;
  }
}

TEST_F(VellocModel, TheFeaturedFamiliesAreTheFiveBestThatAreNotSynced) {
  const std::vector<std::string> families = RankedFamilies(30);
  Load(List(families));
  const auto featured = [] { return Names(VLGetExploreFonts().FeaturedFonts()); };
  EXPECT_THAT(featured(), ElementsAre("30", "29", "28", "27", "26"));

  Family("29").Sync(false);
  EXPECT_THAT(featured(), ElementsAre("30", "28", "27", "26", "25"));
  Family("29").UnSync(false);
  Family("30").GetNthFont(0).Sync(false, false);
  Family("30").GetNthFont(0).UnSync(false);
  EXPECT_THAT(featured(), ElementsAre("30", "29", "28", "27", "26"));

  // With four left of the 25 that it keeps, the list is built again.
  for (int rank = 10; rank <= 30; ++rank) Family(std::to_string(rank)).Sync(false);
  EXPECT_THAT(featured(), ElementsAre("9", "8", "7", "6", "5"));
}

TEST_F(VellocModel, AFamilyOfAnEarlierCatalogueLeavesTheFeaturedListWithTheCurrentOne) {
  const std::vector<std::string> families = RankedFamilies(6);
  Load(List(families));
  VLFontFamily earlier = Family("6");
  service->AnswerNextWith(RequestKind::kCatalog, List(families));
  Refresh();
  const auto featured = [] { return Names(VLGetExploreFonts().FeaturedFonts()); };
  ASSERT_THAT(featured(), ElementsAre("6", "5", "4", "3", "2"));

  // A handle of the earlier model, as a client may still hold one, puts that model's family back on the list.
  Family("6").Sync(false);
  earlier.Sync(false);
  earlier.UnSync(false);
  Family("6").UnSync(false);
  Family("6").Sync(false);
  EXPECT_THAT(featured(), ElementsAre("5", "4", "3", "2", "1"));
}

TEST_F(VellocModel, EmptyHandlesAnswerTheirDefaults) {
  EXPECT_EQ(std::tuple(VLFont().GetFontUseState(), VLFont().GetUsageFlags(), VLFont().GetFamily()),
            std::tuple(1, 0x40000000, nullptr));
  EXPECT_EQ(VLFontFamily().DownloadStyles(), (VLError{VLErrorCode::Error_InvalidFont, "Font Family object not valid"}));
  EXPECT_TRUE(VLFontSet().Filter({}).GetNthFontFamily(0).GetDisplayFont().IsEmpty());
  EXPECT_EQ(ErrorToString(VLErrorCode::Error_FontSizeLimitExceeded), "Error_FontSizeLimitExceeded");
  EXPECT_EQ(ErrorToString(VLErrorCode::Error_RetryLater), "Error_Unknown");
}

}  // namespace
}  // namespace vl
