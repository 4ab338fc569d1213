#include <cairo.h>
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <sstream>

#include "app/application.h"
#include "folvane/fontmenu/find_list.h"
#include "folvane/fontmenu/font_menu_prefs.h"
#include "folvane/fontmenu/font_source.h"
#include "folvane/fontmenu/font_tree.h"
#include "folvane/fontmenu/searchable_drop_down.h"
#include "folvane/fonts/font_folders.h"
#include "folvane/fonts/font_mgr.h"
#include "folvane/object/data.h"
#include "folvane/ui/controls.h"
#include "folvane/ui/desktop.h"
#include "folvane/widgets/control_view.h"
#include "folvane/widgets/popup_controls.h"
#include "folvane/widgets/resource.h"
#include "folvane/widgets/views.h"
#include "folvane/widgets/window.h"
#include "fontmenu/font_hierarchy.h"
#include "fontmenu/font_menu_utils.h"
#include "fontmenu/font_page.h"
#include "fontmenu/popup_widgets.h"
#include "fontmenu/row_layout.h"
#include "fontmenu/variable_fonts.h"
#include "plugin/implementation_ids.h"
#include "support/test_support.h"

namespace {

std::string RowsFoundBy(const std::string& text) {
  const test::TempFolder folder;
  std::ostringstream rows;
  Application({.dataFolder = folder.Path(), .offline = true})
      .Play("click font-family\ntype \"" + text + "\"\nprint font-list", "search", rows);
  return rows.str();
}

std::set<std::string> LinesOf(const std::string& text) {
  std::set<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.insert(line);
  return lines;
}

TEST(FontPopup, ListsPrefixMatchesFirstAndTakesWordsInAnyOrder) {
  const std::string rows = RowsFoundBy("ro");
  EXPECT_TRUE(rows.starts_with("Roboto Slab ")) << rows;
  EXPECT_TRUE(LinesOf(rows).contains("Nimbus Roman Regular")) << rows;

  const auto found = LinesOf(RowsFoundBy("bold libertine"));
  EXPECT_TRUE(found.contains("Linux Libertine O Bold"));
  EXPECT_EQ(found, LinesOf(RowsFoundBy("libertine bold")));
}

TEST(FontPopup, KeepsASlugWithinOneSegmentOfTheAddress) {
  EXPECT_EQ(EncodePathSegment("lobster-two"), "lobster-two");
  EXPECT_EQ(EncodePathSegment("../a b?é#"), "..%2Fa%20b%3F%C3%A9%23");
  EXPECT_EQ(EncodePathSegment("."), "");
  EXPECT_EQ(EncodePathSegment(".."), "");
}

TEST(FontPopup, ASampleTextOfNoGlyphsFallsBackForAnInstalledFontAndIsWholeForACloudFont) {
  const test::TempFolder folder;
  Application app({.dataFolder = folder.Path(), .pictureFolder = folder.Path()});
  const auto sampleOf = [&](const std::string& row, const std::string& opening) {
    app.Play(opening);
    // Opening the popup chooses a text. A preferences file may hold an empty one, which no control stores.
    ChangeFontMenuPrefs([](FontMenuValues& values) { values.sampleText = KvString(); });
    std::ostringstream samples;
    app.Play("print font-list \"" + row + "\" sample\nkey Escape", "samples", samples);
    return samples.str();
  };
  // The installed font shows its first glyphs; for the cloud font the empty text is complete, and the user's.
  EXPECT_EQ(sampleOf("Vollkorn", "click font-family-arrow"), "first glyphs\n");
  EXPECT_EQ(sampleOf("Lobster Two",
                     "expect cloud-client ready\nclick font-family-arrow\nclick explore-tab\n"
                     "expect cloud-preview \"Lobster Two\" \"LobsterTwo-BoldItalic\""),
            "\n");
}

TEST(FontPopup, AnExploreLabelMeasuresItsStyleCountWithOneBlankAndGivesWayToTheIcon) {
  using qynui::MeasureText;
  const ExploreLabelWidths five = MeasureExploreLabel("Cantarell", 5);
  EXPECT_EQ(five.text, MeasureText("Cantarell (5) "));
  EXPECT_EQ(five.suffix, MeasureText(" (5) "));
  EXPECT_EQ(five.gap, 0) << "the count's blank keeps the icon off it";
  ASSERT_LT(MeasureText(" (5) "), MeasureText(" (5)  ")) << "a blank too many would not show";
  for (const int styles : {0, 1}) {
    const ExploreLabelWidths single = MeasureExploreLabel("Lobster Two", styles);
    EXPECT_EQ(single.text, MeasureText("Lobster Two"));
    EXPECT_EQ(single.suffix, 2);
    EXPECT_EQ(single.gap, 2);
  }

  struct Case {
    ExploreLabelWidths widths;
    KvReal room;
    ExploreLabelPlace place;
  };
  const Case cases[] = {
      {{100, 20}, 134, {100, 100}},         // exactly room for the icon
      {{100, 20}, 134 - 1e-9, {100, 100}},  // within the tolerance
      {{100, 20}, 133.5, {79.5, 99.5}},     // the name gives way, and the icon stands past the count
      {{100, 2, 2}, 134, {100, 102}},       // no count: a name that fits keeps the same gap as one that gives way
      {{100, 2, 2}, 120, {84, 86}},
  };
  for (const auto& [widths, room, place] : cases) {
    const ExploreLabelPlace placed = PlaceExploreLabel(widths, room);
    EXPECT_NEAR(placed.width, place.width, 1e-9) << room;
    EXPECT_NEAR(placed.iconLeft, place.iconLeft, 1e-9) << room;
  }
}

const qynui::UI_Node* FindNamed(const qynui::UI_Node& node, std::string_view name) {
  if (node.UI_GetNodeID() == name) return &node;
  for (const auto& child : node.UI_GetChildren()) {
    if (const qynui::UI_Node* found = FindNamed(*child, name)) return found;
  }
  return nullptr;
}

// The text picked from the layout leaves out the host's reserved characters, whatever their code. The flag that the
// popup keeps beside it while it is open tells whether a world-ready composer sets the text. The list's entry for
// the picked text is in italics, the presets are not.
TEST(FontPopup, TheSampleFromTheLayoutLeavesOutReservedCharactersAndIsFlaggedByItsComposer) {
  const test::TempFolder folder;
  Application app({.dataFolder = folder.Path(), .offline = true, .pictureFolder = folder.Path()});
  const auto flag = [] { return QuerySession<FolvaneSessionDataManager>()->Get(SessionDataKey{3}); };
  using Value = FolvaneSessionDataManager::Value;
  // An anchored object inside the word and a hidden marker after it.
  app.Play("text \"Ro\xEF\xBF\xBCom\xEF\xBB\xBF 406\"\nselect all\nclick font-family-arrow");
  EXPECT_EQ(GetFontMenuPrefs().sampleText.Utf8(), "Room 406");
  EXPECT_EQ(flag(), Value(std::int32_t{0}));
  const auto* list = dynamic_cast<const qynui::UI_PopupListBox*>(FindNamed(app.GetDesktop(), "sample-text"));
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->GetItemFontStyle(0).italic);
  EXPECT_FALSE(list->GetItemFontStyle(2).italic);

  app.Play("key Escape\nattribute composer 0x2078\nclick font-family-arrow");
  EXPECT_EQ(GetFontMenuPrefs().sampleText.Utf8(), "Room 406");
  EXPECT_EQ(flag(), Value(std::int32_t{1}));
  app.Play("key Escape");
  EXPECT_EQ(flag(), std::nullopt);

  // Reserved characters and white space alone pick nothing. A selected frame gives its first 30 characters, of which
  // a letter beyond the basic plane is one.
  app.Play("text \"\xEF\xBF\xBC \xEF\xBB\xBF\"\nselect all\nclick font-family-arrow\nkey Escape");
  EXPECT_EQ(GetFontMenuPrefs().sampleText.Utf8(), FontMenuValues::kDefaultSample);
  const std::string fraktur = "\xF0\x9D\x94\x84";
  app.Play("text \"" + fraktur + std::string(40, 'a') + "\"\nselect frame\nclick font-family-arrow\nkey Escape");
  EXPECT_EQ(GetFontMenuPrefs().sampleText.Utf8(), fraktur + std::string(29, 'a'));
}

TEST(FontPopup, FontsThatChangeWhileThePopupIsOpenAreListedAndNoRowItShowsChangesItsNumber) {
  const test::TempFolder folder;
  Application app({.dataFolder = folder.Path(), .offline = true, .pictureFolder = folder.Path()});
  app.Play("click font-family-arrow");
  const Ref menu = GetWidgetFromUI_Node(*FindNamed(app.GetDesktop(), "font-family"));
  IFontSource& source = *Query<IFontSource>(menu);
  const auto rowTexts = [&] {
    std::vector<std::string> texts;
    for (FontRowID row = 0; source.IsValidRow(row); ++row) texts.push_back(source.GetRowText(row).Utf8());
    return texts;
  };
  const auto families = [&] {
    std::vector<std::string> texts;
    for (const FontRowID row : Query<IFontMenuTreeData>(menu)->GetHierarchy().GetChildren(FontHierarchy::kRoot))
      texts.push_back(source.GetRowText(row).Utf8());
    return texts;
  };
  const auto entryOf = [&](const std::string& text) -> std::optional<FontRowID> {
    for (const auto& entry : Query<IKillerFindListData>(menu)->GetMasterList()) {
      if (entry.GetText().Utf8() == text) return entry.GetID();
    }
    return std::nullopt;
  };
  const std::vector<std::string> before = rowTexts();
  ASSERT_EQ(families().front(), "Blankenburg_UNZ1A") << "the first family was to have one face";

  // A new family, and the first family gone: the first one listed now has styles.
  test::WriteFile(folder / "synced/Bold", test::Contents("/usr/share/fonts/opentype/comic-neue/ComicNeue-Bold.otf"));
  test::WriteFile(folder / "synced/Italic",
                  test::Contents("/usr/share/fonts/opentype/comic-neue/ComicNeue-Italic.otf"));
  QuerySession<IFontFolders>()->SetSyncFolders({folder / "synced"});
  QuerySession<IFontFolders>()->Exclude({QuerySession<IFontMgr>()->QueryFont("Blankenburg_UNZ1A")->GetInfo().file});
  const std::vector<std::string> during = rowTexts();
  ASSERT_GT(during.size(), before.size());
  EXPECT_TRUE(std::equal(before.begin(), before.end(), during.begin()));

  const FontRowID comic = source.FindRow("Comic Neue").value();
  EXPECT_GE(comic, before.size());
  EXPECT_GT(source.FindRow("Comic Neue :Bold"), comic);
  EXPECT_EQ(entryOf("Comic Neue Bold"), source.FindRow("Comic Neue :Bold"));
  EXPECT_EQ(source.GetRowFont(source.FindRow("Comic Neue :Bold").value())->GetFullName(), "Comic Neue Bold");
  EXPECT_EQ(source.FindRow("Blankenburg_UNZ1A"), std::nullopt);
  EXPECT_EQ(entryOf("Blankenburg_UNZ1A Regular"), std::nullopt);
  const FontRowID first = source.FindRow("C059").value();
  EXPECT_EQ(before[first], "C059");
  EXPECT_EQ(Query<IFontMenuTreeData>(menu)->GetNthRootChild(0), first);
  EXPECT_EQ(source.FindRow("C059 :Italic"), first + 2);
  EXPECT_EQ(source.GetRowFont(first + 2)->GetFullName(), "C059 Italic");
  EXPECT_EQ(entryOf("C059 Italic"), first + 2);

  // The complete tree is listed as the font manager lists the families.
  std::vector<std::string> installed;
  for (const FamilyPtr& family : QuerySession<IFontMgr>()->GetFamilies()) installed.push_back(family->GetName().Utf8());
  EXPECT_EQ(families(), installed);

  // The next opening numbers the rows afresh.
  app.Play("key Escape\nclick font-family-arrow");
  EXPECT_EQ(source.FindRow("C059"), 0);
  EXPECT_EQ(source.GetRowCount(), before.size() - 1 + 3);
  EXPECT_EQ(source.FindRow("Comic Neue :Bold"), source.FindRow("Comic Neue").value() + 2);
}

// Two instances that each applied a font of one family leave both in the merged list until the next font is applied.
TEST(FontPopup, ShowsEachRecentFamilyOnceWhateverTheListHolds) {
  const test::TempFolder folder;
  Application app({.dataFolder = folder.Path(), .offline = true});
  app.Play("text \"Room 406\"");
  ChangeFontMenuPrefs([](FontMenuValues& values) {
    values.recentFontsShown = 2;
    values.recentFonts = {"DejaVuSans-Bold", "DejaVuSans", "Vollkorn-Regular", "EBGaramond-Regular"};
  });
  std::ostringstream rows;
  app.Play("click font-family-arrow\nprint font-list", "recent", rows);
  EXPECT_TRUE(rows.str().starts_with("DejaVu Sans\nVollkorn\n-\n")) << rows.str();
}

const qynui::UI_SearchResultView* FindResultView(const qynui::UI_Node& node) {
  if (const auto* view = dynamic_cast<const qynui::UI_SearchResultView*>(&node)) return view;
  for (const auto& child : node.UI_GetChildren()) {
    if (const auto* found = FindResultView(*child)) return found;
  }
  return nullptr;
}

// The host sizes the popup's window in units, as it does every other window, whatever the screen's density.
TEST(FontPopup, AsksForAHeightThatIsTallerByTheScaleAndAWidthThatIsNotAndGetsIt) {
  struct Asked {
    KvPoint recommended;
    std::string popup;
  };
  const auto askedAt = [](double scale) {
    const test::TempFolder folder;
    Application app({.dataFolder = folder.Path(), .offline = true, .scale = scale});
    std::ostringstream size;
    // Two rows, so that the popup is not as tall as it can be at any of the scales.
    app.Play("click font-family\ntype \"vollkorn black\"\nexpect count font-list 2\nprint size-of font-popup", "size",
             size);
    const qynui::UI_SearchResultView* view = FindResultView(*qynui::Desktop::Current());
    return Asked{view ? view->UI_GetRecommendedSize() : KvPoint(), size.str()};
  };
  const Asked one = askedAt(1);
  ASSERT_GT(one.recommended.y, 0);
  for (const double scale : {1.0, 1.5, 2.0}) {
    const Asked scaled = askedAt(scale);
    EXPECT_EQ(scaled.recommended.x, one.recommended.x) << scale;
    EXPECT_NEAR(scaled.recommended.y, one.recommended.y * scale, 1e-9) << scale;
    EXPECT_EQ(scaled.popup, fmt::format("{} x {}\n", scaled.recommended.x, scaled.recommended.y)) << scale;
  }
}

// At one and a half pixels to the unit every other row ends within a pixel, which the row below covers only in part.
TEST(FontPopup, ARowsBackgroundReachesHalfAUnitFurtherAtOneAndAHalfPixelsToTheUnitAlone) {
  constexpr KvReal kRowHeight = 25;
  for (const double scale : {1.0, 1.5, 2.0}) {
    const test::TempFolder folder;
    Application app({.dataFolder = folder.Path(), .offline = true, .scale = scale});
    const Ref row =
        CreateWidgetNoInit({.boss = NamedID("FontSearchRowBoss"), .frame = KvRect::At(0, 0, 40, kRowHeight)});
    row->Hilite(true);

    const int height = static_cast<int>(2 * kRowHeight * scale);
    const std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)> surface(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(40 * scale), height), cairo_surface_destroy);
    cairo_surface_set_device_scale(surface.get(), scale, scale);
    const std::unique_ptr<cairo_t, void (*)(cairo_t*)> context(cairo_create(surface.get()), cairo_destroy);
    cairo_set_source_rgb(context.get(), 0, 0, 0);
    cairo_paint(context.get());
    qynui::Painter painter(context.get());
    row->Get_UI_Node().UI_GetHost()->DrawNode(painter);
    cairo_surface_flush(surface.get());

    // The rows of pixels that the background touches, down the first column.
    const auto* pixels = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    int touched = 0;
    constexpr std::uint32_t kColour = 0xFFFFFF;
    while (touched < height && (*reinterpret_cast<const std::uint32_t*>(pixels + touched * stride) & kColour) != 0)
      ++touched;
    const KvReal filled = (kRowHeight + (scale == 1.5 ? 0.5 : 0)) * scale;
    EXPECT_EQ(touched, std::ceil(filled)) << scale;
  }
}

TEST(FontPopup, ARowFillsItsBackgroundWithTheColoursOfItsColourSettings) {
  const test::TempFolder folder;
  Application app({.dataFolder = folder.Path(), .offline = true});
  const Ref row = CreateWidgetNoInit({.boss = NamedID("FontSearchRowBoss"), .frame = KvRect::At(0, 0, 40, 25)});
  Query<IColorSettings>(row)->SetColors(InterfaceColor::kBorder, InterfaceColor::kListBackground);
  const Ref colors = QuerySession<IInterfaceColors>();
  // The colour in the middle of the row, as 0xRRGGBB.
  const auto drawn = [&] {
    const std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)> surface(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, 40, 25), cairo_surface_destroy);
    const std::unique_ptr<cairo_t, void (*)(cairo_t*)> context(cairo_create(surface.get()), cairo_destroy);
    qynui::Painter painter(context.get());
    row->Get_UI_Node().UI_GetHost()->DrawNode(painter);
    cairo_surface_flush(surface.get());
    const auto* pixels = cairo_image_surface_get_data(surface.get());
    return *reinterpret_cast<const std::uint32_t*>(pixels + 12 * cairo_image_surface_get_stride(surface.get()) +
                                                   20 * 4) &
           0xFFFFFF;
  };
  const auto hex = [](KvColor color) {
    const auto channel = [](KvReal value) { return static_cast<std::uint32_t>(std::lround(value * 255)); };
    return channel(color.red) << 16 | channel(color.green) << 8 | channel(color.blue);
  };
  row->Hilite(false);
  EXPECT_EQ(drawn(), hex(colors->GetColor(InterfaceColor::kBorder)));
  row->Hilite(true);
  EXPECT_EQ(drawn(), hex(colors->GetColor(InterfaceColor::kListBackground)));
}

TEST(AxisPopup, OpensBelowItsButtonWithTheRightEdgesAlignedWhereTheScreenHasRoomForItsScaledSize) {
  // In pixels: a button of 48 with its press in the middle, and a popup of 119 units.
  constexpr KvRect kButton{400, 290, 448, 338};
  constexpr KvPoint kClick{424, 314};
  constexpr KvReal kHeight = 119;
  struct Case {
    KvReal scale;
    KvReal screenBottom;
    KvPoint place;
  };
  const Case cases[] = {
      {1, 1600, {448 - 249, 338}},           // 273 to the left, and 143 below
      {1.5, 1600, {448 - 249 * 1.5, 338}},   // 409.5 to the left
      {2, 1600, {400, 338}},                 // not 546 to the left: the left edges are aligned
      {2, 314 + 286 + 1, {400, 338}},        // 286 below, just
      {2, 314 + 286, {400, 290 - 2 * 119}},  // not: above the button
      {1.5, 314 + 214, {448 - 249 * 1.5, 290 - 1.5 * 119}},
  };
  for (const auto& [scale, bottom, place] : cases) {
    EXPECT_EQ(ComputePopupPosition(kButton, kClick, kHeight, {0, 0, 2560, bottom}, scale), place)
        << scale << " " << bottom;
  }
}

/// A window that a font menu owns, with one of the popup's controls in it but no popup around it.
class OutsideThePopup : public testing::Test {
 protected:
  ~OutsideThePopup() override {
    if (window_) Query<IWindow>(window_)->CloseWindow();
  }

  void Open(WidgetResource control) {
    const KvRect frame = KvRect::At(300, 200, 300, 40);
    if (control.frame.IsEmpty()) control.frame = KvRect::At(8, 8, 280, 24);
    window_ = CreateWidgetNoInit({.boss = kWindowBoss, .frame = frame, .children = {std::move(control)}});
    SetData<IOwnerLink>(window_, menu_);
    window_->DoPostCreate();
    Query<IWindow>(window_)->OpenWindow(frame);
  }

  test::TempFolder folder_;
  Application app_{{.dataFolder = folder_.Path(), .pictureFolder = folder_.Path()}};
  Ref<IKvUnknown> menu_ = CreateBoss(kFontMenuBoss);
  Ref<IControlView> window_;
};

TEST_F(OutsideThePopup, ACloudIconAsksNothingAndActivatesNothing) {
  Open({.boss = NamedID("CloudIconBoss"), .id = kRowCloudIconWidgetID, .name = "cloud"});
  app_.Play(R"(
    expect cloud-client ready
    click cloud
    expect state alert absent
    expect count requests sync 0
  )");
}

TEST_F(OutsideThePopup, AHighlightedRowMovesItsTrailingIconToItsRightEdgeAndItsButtonsBesideIt) {
  constexpr WidgetID kRow{1};
  Open({.boss = NamedID("FontSearchRowBoss"),
        .id = kRow,
        .children = {{.boss = kIconButtonWidgetBoss, .id = kRowSimilarWidgetID},
                     {.boss = kIconToggleWidgetBoss, .id = kRowStarWidgetID},
                     {.boss = kBaseWidgetBoss, .id = kRowSampleWidgetID, .frame = KvRect::At(60, 0, 200, 24)},
                     {.boss = kBaseWidgetBoss, .id = kRowTypeIconWidgetID, .frame = KvRect::At(100, 0, 24, 24)}}});
  const Ref row = FindWidget(window_, kRow);
  const auto left = [&](WidgetID id) { return FindWidget(row, id)->GetFrame().left; };
  const auto shown = [&](WidgetID id) { return FindWidget(row, id)->IsShown(); };

  // A family row without a search offers both buttons under the pointer.
  row->Hilite(true);
  EXPECT_EQ(left(kRowTypeIconWidgetID), 280 - 24);
  EXPECT_EQ(left(kRowStarWidgetID), 280 - 2 * 24);
  EXPECT_TRUE(shown(kRowStarWidgetID) && shown(kRowSimilarWidgetID));
  EXPECT_EQ(FindWidget(row, kRowSampleWidgetID)->GetFrame().right, 280 - 24 - 2 * 24 - 7);

  // Then the star of a family that is no favourite goes, and the similar button waits to its left.
  row->Hilite(false);
  EXPECT_EQ(left(kRowTypeIconWidgetID), 280 - 24);
  EXPECT_EQ(left(kRowStarWidgetID), 280 - 2 * 24);
  EXPECT_EQ(left(kRowSimilarWidgetID), 280 - 3 * 24);
  EXPECT_FALSE(shown(kRowStarWidgetID) || shown(kRowSimilarWidgetID));
}

TEST_F(OutsideThePopup, AFamilysNameIsInThePlainInterfaceFontWhateverItsResourceSays) {
  constexpr WidgetID kName{1};
  Open({.boss = kStaticTextWidgetBoss,
        .id = kName,
        .text = KvString("EB Garamond"),
        .with = {{IControlView::kIID, kQYFontNameStaticTextViewImpl}},
        .style = {.size = 20, .bold = true}});
  const qynui::TextStyle& style = GetNodeOf<qynui::UI_StaticText>(FindWidget(window_, kName))->GetStyle();
  EXPECT_EQ(style.size, 12);
  EXPECT_FALSE(style.bold);
}

TEST_F(OutsideThePopup, ASeparatorIsNeverThinnerThanItsLine) {
  constexpr WidgetID kSeparator{1};
  Open({.boss = kBaseWidgetBoss,
        .id = kSeparator,
        .frame = KvRect::At(8, 8, 200, 0.5),
        .with = {{IControlView::kIID, kFontSeparatorViewImpl}}});
  EXPECT_EQ(FindWidget(window_, kSeparator)->GetFrame(), KvRect::At(8, 8, 200, 1));
}

TEST_F(OutsideThePopup, TheButtonToTheServicesPagesTakesTheLongestLabelThatFitsToTheLastFraction) {
  // The button's own width around its label: padding, picture and the gap between them.
  const auto widthWith = [](const KvString& label) { return qynui::MeasureText(label) + 20 + theme::kIconSize + 5; };
  const KvString longest = "FontSearch"_key;
  const KvReal exact = widthWith(longest);
  ASSERT_NE(exact, std::floor(exact)) << "a label of whole width cannot show the rounding";

  constexpr WidgetID kButton{1};
  const auto labelWithin = [&](KvReal room) {
    if (window_) Query<IWindow>(window_)->CloseWindow();
    Open({.boss = kPanelWidgetBoss,
          .frame = KvRect::At(8, 8, room, 24),
          .children = {{.boss = kButtonWidgetBoss,
                        .id = kButton,
                        .frame = KvRect::At(0, 0, 100, 24),
                        .with = {{IControlView::kIID, kAddFontButtonViewImpl}}}}});
    const Ref button = FindWidget(window_, kButton);
    EXPECT_NEAR(button->GetFrame().right, room, 1e-9);
    return GetNodeOf<qynui::UI_Button>(button)->GetText().Translated().Utf8();
  };
  EXPECT_EQ(labelWithin(exact), longest.Translated().Utf8());
  EXPECT_EQ(labelWithin(exact - 1e-6), "FontSearch2"_key.Translated().Utf8());
  EXPECT_EQ(labelWithin(widthWith("FontSearch2"_key) - 1e-6), "");
}

TEST_F(OutsideThePopup, TheButtonToTheServicesPagesClosesNoPopup) {
  Open({.boss = kButtonWidgetBoss,
        .name = "add-fonts",
        .with = {{IControlView::kIID, kAddFontButtonViewImpl}, {IObserver::kIID, kBrowseNimbraFontObserverImpl}}});
  app_.Play(R"(
    click add-fonts
    expect analytics "NimbraDesktop/NimbraDesktopData/BrowseNimbraFontHitFromOthers"
  )");
}

}  // namespace
