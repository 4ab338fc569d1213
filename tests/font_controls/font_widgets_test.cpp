// The measures of the family and style lists, the style editor's target and the rows of the font popup.

#include "fontmenu/font_widgets.h"

#include <gmock/gmock.h>

#include "app/application.h"
#include "find_node.h"
#include "folvane/fontmenu/font_list_drawing.h"
#include "folvane/fonts/font_folders.h"
#include "folvane/fonts/font_mgr.h"
#include "folvane/object/boss_table.h"
#include "folvane/object/implementations.h"
#include "folvane/textpanel/dialogs.h"
#include "folvane/textpanel/text_target.h"
#include "folvane/ui/painter.h"
#include "folvane/widgets/owner_draw.h"
#include "folvane/widgets/tree_view.h"
#include "fontmenu/popup_widgets.h"
#include "support/font_files.h"
#include "support/test_support.h"

namespace {

constexpr ClassID kListenerBoss = NamedID("FontWidgetsTestListenerBoss");
constexpr ImplementationID kListenerImpl = NamedID("FontWidgetsTestListener");

// Records the change of each notification, in order. Observe is made public here so that a test
// can attach the listener itself.
class Listener final : public CObserver {
 public:
  using CObserver::CObserver;
  using CObserver::Observe;
  void Update(const Notification& notification) override { changes.push_back(notification.change); }
  std::vector<ClassID> changes;
};
HOST_IMPLEMENTATION(Listener);

// Lets CreateBoss make an object whose IObserver is the Listener above. It stands at namespace
// scope, so it is constructed before the tests run.
const BossTable kBosses{{.id = kListenerBoss, .with = {{IObserver::kIID, kListenerImpl}}}};

class FontWidgets : public testing::Test {
 protected:
  static void SetPreviewSize(int size) {
    // The cast lets a test store sizes that the enumeration may not name, such as 3 and 7.
    ChangeFontMenuPrefs([size](FontMenuValues& values) { values.previewSize = static_cast<PreviewSize>(size); });
  }

  test::TempFolder folder_;
  Application application_{{.dataFolder = folder_.Path(), .offline = true}};
};

// What a list is expected to answer at one preview size: the width and height of an item, and the
// height when asked for alone.
struct Measure {
  ClassID list;
  KvPoint item;
  // Empty where the list gives no height of its own, as the style list does for an unknown size
  // while MeasureItem still answers 220 by 21.
  std::optional<KvReal> height;
};

TEST_F(FontWidgets, EveryPreviewSizeHasItsMeasureAndAnUnknownOneTheLeast) {
  const struct {
    int size;
    std::vector<Measure> lists;
  } cases[] = {
      {0,
       {{kFontFamilyDropDownBoss, {430, 24}, 24},
        {kWODFontFamilyDropDownBoss, {365, 24}, 24},
        {kWODFontStyleDropDownBoss, {220, 24}, 24}}},
      {1,
       {{kFontFamilyDropDownBoss, {430, 30}, 30},
        {kWODFontFamilyDropDownBoss, {385, 24}, 24},
        {kWODFontStyleDropDownBoss, {222, 24}, 24}}},
      {2,
       {{kFontFamilyDropDownBoss, {430, 40}, 40},
        {kWODFontFamilyDropDownBoss, {405, 30}, 30},
        {kWODFontStyleDropDownBoss, {242, 30}, 30}}},
      // Beyond what the preferences offer: the drop-down takes the middle height, the owner-drawn lists the least.
      {3,
       {{kFontFamilyDropDownBoss, {430, 30}, 30},
        {kWODFontFamilyDropDownBoss, {220, 21}, 21},
        {kWODFontStyleDropDownBoss, {220, 21}, std::nullopt}}},
      {7,
       {{kFontFamilyDropDownBoss, {430, 30}, 30},
        {kWODFontFamilyDropDownBoss, {220, 21}, 21},
        {kWODFontStyleDropDownBoss, {220, 21}, std::nullopt}}},
  };
  for (const auto& [size, lists] : cases) {
    SetPreviewSize(size);
    for (const auto& [list, item, height] : lists) {
      // A new object for each case, made after the preference is set, so no measure can remain
      // from the size before.
      const Ref measurer = Query<IOwnerDrawItem>(CreateBoss(list));
      EXPECT_EQ(measurer->MeasureItem(0), item) << "size " << size << ", list " << static_cast<std::uint32_t>(list);
      EXPECT_EQ(measurer->MeasureItemHeight(0), height)
          << "size " << size << ", list " << static_cast<std::uint32_t>(list);
    }
  }
}

TEST_F(FontWidgets, TheHostsFamilyListMakesRoomForASampleTextOfTheUsersOwn) {
  // Created before the preferences change and kept throughout, so the test also shows that the
  // measure follows them on a living object.
  const Ref measurer = Query<IOwnerDrawItem>(CreateBoss(kWODFontFamilyDropDownBoss));
  SetPreviewSize(0);
  ChangeFontMenuPrefs([](FontMenuValues& values) { values.sampleText = "The quick brown fox"; });
  const KvReal text = std::ceil(qynui::MeasureText("The quick brown fox"));
  // A sample of up to 60 units would not widen the list, and the check of the sum below would then
  // prove nothing.
  ASSERT_GT(text, 60);
  EXPECT_EQ(QuerySession<IFontPreviewTextWidth>()->GetWidth(), text);
  EXPECT_EQ(measurer->MeasureItem(0).x, text + 305);

  // A short sample falls back to the least width: 365 is the same 305 units beside the text, plus
  // 60.
  ChangeFontMenuPrefs([](FontMenuValues& values) { values.sampleText = "Ab"; });
  EXPECT_EQ(measurer->MeasureItem(0).x, 365);
}

TEST_F(FontWidgets, TheStyleEditorReadsAgainForItsAttributesAndForAnotherFrontDocument) {
  // The server's observer is called directly in this test, and the listener on the dialog counts
  // what is passed on as a change of the text target.
  const Ref dialog = CreateBoss(kCharacterStyleDialogBoss);
  const Ref server = Query<IObserver>(dialog, kTargetServerIID);
  const Ref listener = Query<Listener>(CreateBoss(kListenerBoss));
  listener->Observe(dialog, kTextTargetProtocol);

  const KvIID document = kFrontDocumentIID, other{0xE03};
  // Of these three messages one is passed on. The second names a different interface and the third
  // carries no data at all, so neither tells of another front document.
  server->Update({kTargetToWidgetMsg, kActiveContextProtocol, nullptr, &document});
  server->Update({kTargetToWidgetMsg, kActiveContextProtocol, nullptr, &other});
  server->Update({kTargetToWidgetMsg, kActiveContextProtocol});
  EXPECT_EQ(listener->changes.size(), 1);
  // An attribute change is passed on whatever its own message is: ClassID 1 comes in, and
  // kTargetToWidgetMsg goes out.
  server->Update({ClassID{1}, IAttributeListData::kIID});
  EXPECT_THAT(listener->changes, testing::Each(kTargetToWidgetMsg));
  // Each also holds for an empty list, so the count is what proves that the second notification
  // came.
  EXPECT_EQ(listener->changes.size(), 2);
}

TEST_F(FontWidgets, TypedAheadAFamilysNativeNameCompletesItWhereItsDefaultFaceHasNone) {
  // A face of IPA Mincho's that names itself in English alone, and that becomes the default face, "Book" coming
  // before "Regular" at the same weight.
  const std::string ipam = test::Contents("/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf");
  // Goes into a folder of its own beside the application's data and is then offered as a sync
  // folder, so the installed fonts stay as they are.
  test::WriteFile(folder_ / "fixture/book.ttf", test::NamedInEnglishAlone(ipam, "IPAMincho", "Book"));
  QuerySession<IFontFolders>()->SetSyncFolders({folder_ / "fixture"});
  // The case rests on the added face being the default. If another were chosen, the native name
  // could be found there and the script would pass for the wrong reason.
  ASSERT_EQ(QuerySession<IFontMgr>()->QueryFamily("IPAMincho")->GetDefaultFace()->GetStyleName(), "Book");

  // The same family must complete under both its names: "IPA明" to the native one, and "ipami",
  // whatever its case, to the English one. Ctrl+A makes the typing replace what the field holds.
  EXPECT_NO_THROW(application_.Play(R"(
    click font-family-policy
    click font-family-policy-list "Search First Word Only"
    click font-family
    key Ctrl+A
    type "IPA明"
    expect font-family "IPA明朝"
    key Escape
    click font-family
    key Ctrl+A
    type "ipami"
    expect font-family "IPAMincho"
    key Escape
  )"));
}

// Only a family of several styles shows the icon of its type.
TEST_F(FontWidgets, ANameInThePopupHasItsOwnHeightInTheMiddleOfItsRow) {
  const std::map<std::string, bool> kTypeIconShown = {{"IPAMincho", false}, {"Linux Biolinum O", true}};
  for (const int size : {0, 1, 2}) {
    // Set while the popup is closed, so the list is built with the new size when it opens.
    SetPreviewSize(size);
    application_.Play("click font-family-arrow\nwait 50");
    const Ref tree = Query<ITreeViewMgr>(GetWidgetFromUI_Node(*FindNode(application_.GetDesktop(), "font-list")));
    const auto rows = tree->GetRowWidgets();
    ASSERT_FALSE(rows.empty());
    std::size_t iconsSeen = 0;
    for (const Ref<IControlView>& row : rows) {
      const Ref name = FindWidget(row, kRowNameWidgetID);
      // Rows without a name widget have nothing to measure.
      if (!name) continue;
      if (const auto shown = kTypeIconShown.find(Query<ITextControlData>(name)->GetString().Utf8());
          shown != kTypeIconShown.end()) {
        EXPECT_EQ(FindWidget(row, kRowTypeIconWidgetID)->IsShown(), shown->second) << shown->first;
        // Counted because a family missing from the rows would otherwise go unnoticed, its check
        // never having run.
        ++iconsSeen;
      }
      const KvRect frame = name->GetFrame();
      EXPECT_EQ(frame.Height(), theme::kLineHeight);
      // The name keeps the height of one line at every size, and the rest of the row is shared
      // equally above and below it.
      EXPECT_EQ(frame.top, (row->GetBounds().Height() - theme::kLineHeight) / 2) << "size " << size;
      EXPECT_GE(frame.left, FindWidget(row, kTreeExpanderWidgetID)->GetFrame().right);
    }
    // The larger samples leave fewer rows.
    if (size == 0) {
      // Asked for only at the smallest size, where both families are expected among the rows on
      // view.
      EXPECT_EQ(iconsSeen, kTypeIconShown.size());
    }
    // Closes the popup, so that the next round's click on the arrow opens it anew.
    application_.Play("key Escape");
  }
}

// A weight filter leaves Roboto Slab with its one heavy style, which the family still opens on.
TEST_F(FontWidgets, AFamilyThatTheFiltersLeaveWithOneStyleOpensOnIt) {
  application_.Play("click font-family-arrow\nclick filters\nclick \"Slab Serif\"\nclick weight2\nwait 50");
  const Ref tree = Query<ITreeViewMgr>(GetWidgetFromUI_Node(*FindNode(application_.GetDesktop(), "font-list")));
  const Ref adapter = Query<ITreeViewHierarchyAdapter>(tree);
  // Filled by the polling below and used after it, so it lives outside the lambda.
  std::vector<NodeID> ofOneStyle;
  // The weights are measured in the background, and the list fills once they are there.
  ASSERT_TRUE(test::Eventually([&] {
    application_.Play("wait 20");
    const NodeID root = adapter->GetRootNode();
    // Each try starts afresh; nodes from an earlier state of the list would otherwise pile up,
    // some of them twice.
    ofOneStyle.clear();
    for (int i = 0; i < adapter->GetNumChildren(root); ++i) {
      if (const NodeID family = adapter->GetNthChild(root, i); adapter->GetNumChildren(family) == 1)
        ofOneStyle.push_back(family);
    }
    // One such family ends the wait. The loop below then has at least one node to try and cannot
    // pass by doing nothing.
    return !ofOneStyle.empty();
  }));
  for (const NodeID& family : ofOneStyle) {
    // A family with a single child could be taken for a plain row; it must still open and close
    // like the others.
    tree->ExpandNode(family);
    EXPECT_TRUE(tree->IsNodeExpanded(family));
    tree->CollapseNode(family);
    EXPECT_FALSE(tree->IsNodeExpanded(family));
  }
}

TEST_F(FontWidgets, ADragInThePopupScrollsByThePointersVerticalTravelTowardsTheEndWhenItGoesDown) {
  application_.Play("click font-family-arrow\nwait 50");
  const Ref tree = GetWidgetFromUI_Node(*FindNode(application_.GetDesktop(), "font-list"));
  const Ref handler = Query<IEventHandler>(tree);
  // Reads the scroll bar anew on each call, so every check sees the effect of the drag just before
  // it.
  const auto offset = [&] { return Query<QYTreeWidgetControlView>(tree)->GetScrollBar().GetOffset(); };
  const auto dragTo = [&](KvPoint point) {
    return handler->MouseDrag({.action = qynui::MouseEvent::Action::kDrag, .position = point});
  };
  // Starts from the top of the list, wherever the popup had scrolled to on opening.
  Query<QYTreeWidgetControlView>(tree)->GetScrollBar().ScrollTo(0);
  const KvReal start = offset();

  // No press came before, so the travel is counted from 0.
  EXPECT_TRUE(dragTo({0, 100}));
  EXPECT_EQ(offset(), start + 100);
  EXPECT_TRUE(dragTo({0, 105}));  // Within the slack, which keeps its starting point.
  EXPECT_EQ(offset(), start + 100);
  // Counted from 100, not from 105: the pointer went up by 6.5, which scrolls back by 6. Had the
  // small move shifted the starting point, the travel would be 11.5.
  EXPECT_TRUE(dragTo({0, 93.5}));
  EXPECT_EQ(offset(), start + 94);
  EXPECT_TRUE(dragTo({80, 93.5}));  // Sideways only.
  EXPECT_EQ(offset(), start + 94);

  // A press that starts a drag counts from its whole units: 10.7 down to 16 is a travel of 6, not of 5.3.
  application_.GetDesktop().Post(qynui::MouseEvent{.action = qynui::MouseEvent::Action::kMove, .position = {0, 40}});
  // The press sets a new starting point and scrolls nothing by itself. The travel of 6 that
  // follows is enough to scroll, where 5 was still within the slack.
  EXPECT_TRUE(handler->LButtonDn({.action = qynui::MouseEvent::Action::kDown, .position = {0, 10.7}}));
  EXPECT_EQ(offset(), start + 94);
  EXPECT_TRUE(dragTo({0, 16}));
  EXPECT_EQ(offset(), start + 100);
}

}  // namespace
