// What no script can see. The controls themselves are tested in tests/scenarios/charpanel.

#include <fmt/format.h>
#include <gmock/gmock.h>

#include "app/application.h"
#include "charpanel/ids.h"
#include "folvane/object/data.h"
#include "folvane/object/observer.h"
#include "folvane/object/preference_file.h"
#include "folvane/object/stream.h"
#include "folvane/text/selection.h"
#include "folvane/textpanel/control_strip.h"
#include "folvane/textpanel/dialogs.h"
#include "folvane/ui/node.h"
#include "folvane/widgets/control_data.h"
#include "folvane/widgets/control_view.h"
#include "folvane/widgets/field.h"
#include "folvane/widgets/panels.h"
#include "folvane/widgets/resource.h"
#include "fontmenu/browsing_prefs.h"
#include "normal_attributes.h"
#include "plugin/implementation_ids.h"
#include "stylistic_sets.h"
#include "support/test_support.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using Places = std::vector<std::pair<unsigned, KvReal>>;

constexpr KvLocaleId kJapanese{KvLocaleId::FeatureSet::kCJK, KvLocaleId::Language::kJapanese};

// Makes a boss on the base widget boss with one added entry, which maps the interface's ID to the
// given implementation, and asks that boss for the interface. A single implementation can so be
// called directly, without the panel around it.
template <class Interface>
Ref<Interface> Create(ImplementationID implementation) {
  const BossEntry entry{Interface::kIID, implementation};
  return Query<Interface>(CreateBoss(kBaseWidgetBoss, {&entry, 1}));
}

// Searches depth first and looks at a node before its children, so with several nodes of one name
// the outermost on the first matching branch wins. Gives null when the whole tree has no such
// name.
qynui::UI_Node* FindNode(qynui::UI_Node& node, const std::string& name) {
  if (node.UI_GetNodeID() == name) return &node;
  for (const qynui::NodePtr& child : node.UI_GetChildren()) {
    if (qynui::UI_Node* found = FindNode(*child, name)) return found;
  }
  return nullptr;
}

// Keeps the order in which the items were appended. A comparison with a list of places therefore
// fails on a wrong order as well as on a wrong position.
Places PlacesOf(const std::vector<ControlStripItem>& items) {
  Places places;
  for (const ControlStripItem& item : items) places.emplace_back(ToNumber(item.widgetSetID), item.position);
  return places;
}

// Starts from an empty list, so an empty result means that the suite itself added nothing for the
// current selection.
Places PlacesOfSuite(ImplementationID suite) {
  std::vector<ControlStripItem> items;
  Create<IControlStripWidgetSuite>(suite)->AppendWidgetSets(items);
  return PlacesOf(items);
}

class CharPanel : public testing::Test {
 protected:
  // Must run before anything that uses app_, since Widget dereferences it unchecked. It is
  // separate from the construction of the fixture so that a test can first put files into the data
  // folder.
  void Start(KvLocaleId locale = {}) {
    app_.emplace(ApplicationOptions{.dataFolder = folder_.Path(), .locale = locale});
  }

  /// The first control of that name, seen or not.
  template <class Interface>
  Ref<Interface> Widget(const std::string& name) const {
    qynui::UI_Node* node = FindNode(app_->GetDesktop(), name);
    return node ? Query<Interface>(GetWidgetFromUI_Node(*node)) : nullptr;
  }

  // Declared before the application because members are destroyed in reverse order: the folder has
  // to outlive the application that was given its path.
  test::TempFolder folder_;
  std::optional<Application> app_;
};

// Both registers write into the same two vectors, so the second must add to what the first left
// there. The sets 50200, 50300 and 50400 are expected twice at equal positions: duplicates are not
// merged.
TEST_F(CharPanel, RegistersAppendTheirSets) {
  Start();
  std::vector<KvIID> ids;
  std::vector<ControlStripItem> items;
  Create<IControlStripRegister>(kControlStripCharPanelRegisterImpl)->RegisterWidgetSets(ids, items);
  Create<IControlStripRegister>(kControlStripCharDefaultRegisterImpl)->RegisterWidgetSets(ids, items);

  EXPECT_THAT(ids, ElementsAre(KvIID{0x6902}, KvIID{0x6903}));
  const Places expected{{50200, 1500}, {50300, 3000}, {50400, 4000}, {51900, 500}, {54000, 19999},
                        {51600, 1000}, {50200, 1500}, {50300, 3000}, {50400, 4000}};
  EXPECT_EQ(PlacesOf(items), expected);
}

TEST_F(CharPanel, SuitesFollowTheLocaleTheArrangementAndTheSelection) {
  Start(kJapanese);
  app_->Play("click strip-paragraph-mode");
  // Compared with the registers' positions in the test above, 50200, 50300 and 51600 lie 20000
  // further on, for instance 1500 becomes 21500. 50400 goes from 4000 to 22000 instead, which puts
  // it ahead of 50300 at 23000. 51900 and 54000 keep their places, so these two come before the
  // rest.
  const Places behindSeparator{{51900, 500},   {54000, 19999}, {51600, 21000}, {50500, 25000},
                               {50200, 21500}, {50300, 23000}, {50400, 22000}};
  app_->Play("select frame");
  // The two suites share the work by selection: with a frame selected the panel's suite supplies
  // the sets and the default one stays empty, and with nothing selected it is the other way round.
  // If both answered at once, each set would appear twice.
  EXPECT_EQ(PlacesOfSuite(kControlStripCharPanelSuiteImpl), behindSeparator);
  EXPECT_THAT(PlacesOfSuite(kControlStripCharDefaultSuiteImpl), IsEmpty());
  app_->Play("select nothing");
  EXPECT_THAT(PlacesOfSuite(kControlStripCharPanelSuiteImpl), IsEmpty());
  EXPECT_EQ(PlacesOfSuite(kControlStripCharDefaultSuiteImpl), behindSeparator);
}

TEST_F(CharPanel, DialogDataKeepsItsFourValuesApart) {
  Start();
  const Ref data = Create<ITextPanelData>(kCharUnderlineFindCoreDialogRsrcDataImpl);
  const auto values = [&] {
    return std::tuple(ToNumber(data->GetViewRsrcID()), ToNumber(data->GetPluginID()), data->GetVersion(),
                      ToNumber(data->GetTitleRsrcID()));
  };
  EXPECT_EQ(values(), std::tuple(5200U, 0x6901U, 1, 4800U));
  // Each setter gets a number of its own, so a setter that wrote into a neighbour's value would
  // show in the tuple. The values are read together only after the last call, which also catches a
  // later setter that overwrites an earlier one.
  data->SetViewRsrcID(RsrcID{7});
  EXPECT_EQ(data->SetPluginID(PluginID{8}), PluginID{8});
  data->SetVersion(9);
  data->SetTitleRsrcID(RsrcID{10});
  EXPECT_EQ(values(), std::tuple(7U, 8U, 9, 10U));
}

TEST_F(CharPanel, BrowsingPreferencesOfTheOldFormatAreConverted) {
  using namespace std::string_literals;
  // The s suffix is needed because the records contain zero bytes. A plain literal turned into a
  // string would end at the first of them.
  const std::string dropped = "\0\0\x63\0\0\0"s, kept = "\1\0\1\0\0\0\x2A\0\0\0"s;
  // Has to be written before Start, since the file must already lie in the data folder when the
  // application comes up.
  test::WriteFile(folder_ / "Preferences",
                  PreferenceFile{.format = 2, .records = {{kVisualFontBrowsingPrefsImpl, dropped + kept}}}.Serialize());
  Start();

  const Ref prefs = QuerySessionPreferences<IVisualFontBrowsingPrefs>();
  EXPECT_TRUE(prefs->GetDontShowSyncAlert());
  EXPECT_TRUE(prefs->GetJapaneseFontsEnabled());
  EXPECT_FALSE(prefs->GetCloudFontsEnabled());
  EXPECT_EQ(prefs->GetSpareValue(), 42);
}

TEST_F(CharPanel, StrokeOptionsHearTheNotifierAndTheOnBoxOnlyWhileAttached) {
  Start();
  app_->Play("select all\nattribute underline 1");
  const Ref dialog = CreateWidget(kUnderlineDialog);
  const Ref tint = FindWidget<ITextControlData>(dialog, kUnderlineWidgets.tint);
  // Tells whether the dialog is listening. The tint field gets a text that the dialog would not
  // leave there, then the notifier broadcasts: a listening dialog writes the field anew, a
  // detached one leaves "stale" standing.
  const auto tintAfterNotifier = [&] {
    // Written without notification, so that the only thing the dialog could react to is the
    // broadcast that follows.
    tint->SetString("stale", Notify::kNo);
    Broadcast(FindWidget(dialog, kUnderlineWidgets.notifier), {}, kUnderlineWidgets.notifierProtocol);
    return tint->GetString().Utf8();
  };

  dialog->WindowShown();
  EXPECT_EQ(tintAfterNotifier(), "100%");
  dialog->WindowHidden();
  EXPECT_EQ(tintAfterNotifier(), "stale");
  // The window is hidden by now, so the change of the box must reach neither the other controls
  // nor the text: tint stays enabled, and the underline set at the start is still 1.
  FindWidget<ITriStateControlData>(dialog, kUnderlineWidgets.on)->Deselect();
  EXPECT_TRUE(Query<IControlView>(tint)->IsEnabled());
  app_->Play("expect attribute underline 1\nexpect attribute underline-weight -9999");
}

// The kerning field lists its methods before the numbers, and takes back only its methods when it detaches, as when
// the panel closes: a panel that opens again lists each once.
TEST_F(CharPanel, TheKerningListIsTheSameEachTimeThePanelAttachesIt) {
  Start();
  const Ref list = Widget<IStringListControlData>("kerning");
  const Ref observer = Widget<IObserver>("kerning");
  ASSERT_TRUE(list && observer);
  const auto texts = [&] {
    std::vector<std::string> all;
    for (int i = 0; i < list->Length(); ++i) all.push_back(list->GetString(i).Utf8());
    return all;
  };
  // The state after the first opening is the yardstick. The superset check ignores order and
  // duplicates, but the later comparison with this copy is exact and covers both.
  const std::vector<std::string> attached = texts();
  ASSERT_THAT(attached, testing::IsSupersetOf({"Metrics", "Optical", "-", "0"}));
  // A method left behind by a detach, or added twice by an attach, would make the list grow with
  // each round.
  for (int round = 0; round < 2; ++round) {
    observer->AutoDetach();
    EXPECT_THAT(texts(), testing::Not(testing::Contains("Metrics")));
    EXPECT_THAT(texts(), testing::Contains("-"));
    observer->AutoAttach();
    EXPECT_EQ(texts(), attached);
  }
}

TEST_F(CharPanel, TheSizeFieldAndItsObserverAcceptOnlyTheLimitsOfTheBinding) {
  Start();
  app_->Play("select 0 4\nset size \"24\"");
  const Ref validation = Widget<ITextDataValidation>("size");
  ASSERT_TRUE(validation);
  EXPECT_EQ(std::pair(validation->GetLowerLimit(), validation->GetUpperLimit()), std::pair(0.1, 1296.0));

  // A value that comes past the field's validation, as a program may set it, reaches the observer's own check.
  const Ref size = Widget<ITextValue>("size");
  // The first two values lie just beyond the limits 0.1 and 1296. After each of them the text must
  // still have the 24 set above, neither the value nor the nearest limit.
  for (const KvReal outside : {0.09, 1296.5, -12.0}) {
    size->SetTextFromValue(outside);
    app_->Play("expect attribute point-size 24", "outside " + std::to_string(outside));
  }
  for (const KvReal inside : {0.1, 1296.0}) {
    size->SetTextFromValue(inside);
    // The limits themselves are accepted. fmt writes 0.1 as "0.1", where std::to_string would give
    // "0.100000".
    app_->Play(fmt::format("expect attribute point-size {}", inside));
  }
}

TEST_F(CharPanel, EachEmphasisRecognisesWhatItApplies) {
  Start();
  const Ref story = QueryActiveStory();
  for (const auto& [attribute, functions] : CharNormalAttrTable()) {
    // On comes before off, so that the second pass really has something to take away.
    for (const bool on : {true, false}) {
      CmdUtils::ProcessCommand(functions.ApplyToText(*story, {0, 2}, on, attribute));
      EXPECT_EQ(functions.IsOn(*story->GetRunAt(1).Find(attribute)), on);
      // Position 2 is the first one behind the changed range, so this fails if the emphasis
      // spreads past its end.
      EXPECT_FALSE(functions.IsOn(*story->GetRunAt(2).Find(attribute)));
    }
  }
}

TEST_F(CharPanel, AStylisticSetIsToggledOnlyWhenItIsOneThatTheSetsCanHold) {
  Start();
  app_->Play("text \"Quest\"\nfont Vollkorn\nselect all");
  const Ref panel = QuerySession<IPanelMgr>()->FindPanel(kCharPanelWidgetID);
  const Ref sets = RelatedWidget<IIntData>(panel, kStylisticSetsWidgetID);
  ASSERT_TRUE(sets);
  // The numbers on both sides of the accepted range. Sets are kept as bits of one int, set n as
  // bit n, and a refused number must leave all of them as they were.
  for (const int set : {-1, 0, 31, 32}) EXPECT_EQ(ToggleStylisticSet(panel, set), ToggleResult::kNothingDone) << set;
  EXPECT_EQ(sets->Get(), 0);
  EXPECT_EQ(ToggleStylisticSet(nullptr, 3), ToggleResult::kNothingDone);

  EXPECT_EQ(ToggleStylisticSet(panel, 30), ToggleResult::kDone);
  EXPECT_EQ(sets->Get(), 1 << 30);
  EXPECT_EQ(ToggleStylisticSet(panel, 3), ToggleResult::kDone);
  // Sets 30 and 3 are held together: 1 << 30 is 1073741824, and 1 << 3 adds 8. Toggling both once
  // more clears the bits and brings the value back to 0.
  app_->Play("expect attribute stylistic-sets 1073741832");
  EXPECT_EQ(ToggleStylisticSet(panel, 30), ToggleResult::kDone);
  EXPECT_EQ(ToggleStylisticSet(panel, 3), ToggleResult::kDone);
  app_->Play("expect attribute stylistic-sets 0");
}

TEST_F(CharPanel, AnAkiItemPastTheTableWritesNoSpace) {
  Start(kJapanese);
  app_->Play("text \"日本語の組版\"\nfont IPAMincho\nselect 0 2\nattribute aki-before 0.5");
  const Ref list = Widget<IStringListControlData>("aki-before");
  ASSERT_TRUE(list);
  // Gives the list one entry more than the code knows a width for. It is the last, so its index is
  // Length() - 1. The text starts with 0.5, and the 0 expected afterwards shows that choosing the
  // entry does write, but writes no space.
  list->AddString("2 em");
  Query<IDropDownListController>(list)->Select(list->Length() - 1);
  app_->Play("expect attribute aki-before 0");
}

TEST_F(CharPanel, ADisabledTatechuyokoBoxNeitherReadsNorWrites) {
  Start(kJapanese);
  app_->Play("text \"日本語の組版\"\nfont IPAMincho\nselect 0 2\nattribute tatechuyoko 1");
  const Ref box = Widget<ITriStateControlData>("tatechuyoko");
  ASSERT_TRUE(box);
  ASSERT_EQ(box->GetState(), TriState::kOn);

  // While the box is disabled, selecting text without the attribute must not change the state it
  // shows.
  Query<IControlView>(box)->Disable();
  app_->Play("select 2 4");
  EXPECT_EQ(box->GetState(), TriState::kOn);
  // Goes back to the text that has the attribute, because only there would a write from the
  // disabled box be noticed.
  app_->Play("select 0 2");
  box->SetState(TriState::kOff);
  app_->Play("expect attribute tatechuyoko 1");

  Query<IControlView>(box)->Enable();
  app_->Play("select 2 4");
  EXPECT_EQ(box->GetState(), TriState::kOff);
}

}  // namespace
