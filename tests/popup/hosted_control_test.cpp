// The popup's own controls in their host widgets: the separator of the rows and the search-result view.

#include "folvane/widgets/hosted_control.h"

#include <cairo.h>
#include <gmock/gmock.h>

#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/application.h"
#include "folvane/object/boss_table.h"
#include "folvane/object/data.h"
#include "folvane/object/implementations.h"
#include "folvane/object/session.h"
#include "folvane/object/timer.h"
#include "folvane/ui/controls.h"
#include "folvane/ui/desktop.h"
#include "folvane/widgets/action.h"
#include "folvane/widgets/event_handler.h"
#include "folvane/widgets/resource.h"
#include "folvane/widgets/views.h"
#include "folvane/widgets/window.h"
#include "fontmenu/font_menu_utils.h"
#include "fontmenu/popup_widgets.h"
#include "plugin/implementation_ids.h"
#include "support/test_support.h"

namespace {

using qynui::FocusReason;
using qynui::UI_Node;

/// The handler of a widget that takes the keys, or of one that does not; both count the clicks they get, and list the
/// key events that reach them with the node's answer.
template <bool kTakesKeys>
class CountingEH final : public QYControlEventHandler {
 public:
  using QYControlEventHandler::QYControlEventHandler;

  // The base handler runs first, as an argument of Heard, so the answer noted is the one it really
  // gave, and that answer goes back unchanged. Counting changes nothing about how the key travels
  // on.
  bool KeyDown(const qynui::KeyEvent& event) override {
    return Heard("KeyDown", event, QYControlEventHandler::KeyDown(event));
  }
  bool KeyUp(const qynui::KeyEvent& event) override {
    return Heard("KeyUp", event, QYControlEventHandler::KeyUp(event));
  }

  // A click counts when the button is let go. A mnemonic's click arrives here as well, which is
  // how the mnemonic tests count it. The count goes up before the base handler does its own work.
  bool LButtonUp(const qynui::MouseEvent& event) override {
    ++clicks;
    // As if the user pressed Escape while the click did its work.
    if (escapesDuringClick) qynui::Desktop::Current()->Post(qynui::KeyEvent{.key = qynui::Key::kEscape});
    return QYControlEventHandler::LButtonUp(event);
  }
  // With kTakesKeys false the answer is the base handler's own, so ClickOnlyEH differs from the
  // plain handler only in what it records.
  bool CanHaveKeyFocus() const override { return kTakesKeys || QYControlEventHandler::CanHaveKeyFocus(); }

  int clicks = 0;
  bool escapesDuringClick = false;
  // Entries in order of arrival, each made of method, kind and answer, as in "KeyDown press goes
  // on" or "KeyUp release ends".
  std::vector<std::string> keys;

 private:
  // A taken event reads "ends", one left for others reads "goes on". The answer is returned as it
  // came, so callers can pass it straight on.
  bool Heard(std::string_view how, const qynui::KeyEvent& event, bool taken) {
    keys.push_back(std::string(how) + (event.IsPress() ? " press " : " release ") + (taken ? "ends" : "goes on"));
    return taken;
  }
};
using KeyTakingEH = CountingEH<true>;
using ClickOnlyEH = CountingEH<false>;
constexpr ImplementationID kKeyTakingEHImpl = NamedID("HostedControlTestKeyTakingEH");
constexpr ImplementationID kClickOnlyEHImpl = NamedID("HostedControlTestClickOnlyEH");
HOST_IMPLEMENTATION(KeyTakingEH);
HOST_IMPLEMENTATION(ClickOnlyEH);

constexpr WidgetID kControl{1};
// The last test also gives this ID to a second separator, so that FindWidget with kControl still
// finds the first one.
constexpr WidgetID kHolder{2};

/// A separator, which is a hosted divider, with the handler given.
WidgetResource Separator(ImplementationID handler, std::string_view name = "control") {
  // The base widget gets its view and its event handler from the resource, so a test picks how the
  // control answers by naming another handler implementation.
  return {.boss = kBaseWidgetBoss,
          .id = kControl,
          .name = name,
          .frame = KvRect::At(8, 8, 200, 4),
          .with = {{IControlView::kIID, kFontSeparatorViewImpl}, {IEventHandler::kIID, handler}}};
}

/// Windows of the application, each holding one control.
class HostedControl : public testing::Test {
 protected:
  // Closes the last opened window first. This body runs before the members are destroyed, so the
  // application still exists. A window that Escape already closed is still in the list and gets a
  // second CloseWindow.
  ~HostedControl() override {
    for (auto window = windows_.rbegin(); window != windows_.rend(); ++window) Query<IWindow>(*window)->CloseWindow();
  }

  // Returns the window and not the control in it; Control() finds that one. Tests that open a
  // second window pass another position, and the size stays 300 by 60.
  Ref<IControlView> Open(WidgetResource control, KvPoint at = {300, 200}) {
    const KvRect frame = KvRect::At(at.x, at.y, 300, 60);
    const Ref window = CreateWidgetNoInit({.boss = kWindowBoss, .frame = frame, .children = {std::move(control)}});
    // The owner has to be set between creation and DoPostCreate, so that the link is in place when
    // the widgets are initialised. That is why the window is created without initialisation.
    SetData<IOwnerLink>(window, menu_);
    window->DoPostCreate();
    Query<IWindow>(window)->OpenWindow(frame);
    windows_.push_back(window);
    return window;
  }

  static Ref<IControlView> Control(const Ref<IControlView>& window) { return FindWidget(window, kControl); }

  test::TempFolder folder_;
  // Members are built in this order and destroyed in reverse: the application needs the folder's
  // path, and the menu and the windows are let go before the application is.
  Application app_{{.dataFolder = folder_.Path(), .offline = true}};
  Ref<IKvUnknown> menu_ = CreateBoss(kFontMenuBoss);
  std::vector<Ref<IControlView>> windows_;
};

TEST_F(HostedControl, IsHiddenOrDisabledWhereItsWidgetIsAndWhereItIsItself) {
  const Ref control = Control(Open(Separator(kQYControlEventHandlerImpl)));
  UI_Node& node = control->Get_UI_Node();
  // The qualified name skips the virtual call, so this reads the flag the node holds itself, while
  // node.UI_IsShown() asks the override that also considers the widget.
  const auto ownShown = [&] { return node.UI_Node::UI_IsShown(); };
  const auto ownDisabled = [&] { return node.UI_Node::UI_IsDisabled(); };

  // The widget's flags are the widget's, and the node's question decides for both.
  control->Hide();
  EXPECT_TRUE(ownShown());
  EXPECT_FALSE(node.UI_IsShown());
  EXPECT_FALSE(control->IsShown());
  control->Show();
  EXPECT_TRUE(node.UI_IsShown());
  // Now the other way round: the widget's flag is on and the node's is off, and the widget reports
  // itself hidden all the same.
  node.UI_Show(false);
  EXPECT_FALSE(control->IsShown());
  node.UI_Show(true);

  control->Disable();
  EXPECT_FALSE(ownDisabled());
  EXPECT_TRUE(node.UI_IsDisabled());
  EXPECT_FALSE(control->IsEnabled());
  control->Enable();
  EXPECT_FALSE(node.UI_IsDisabled());
  // The widget was enabled again just above, so the node's own flag alone makes both answers say
  // disabled.
  node.UI_Enable(false);
  EXPECT_FALSE(control->IsEnabled());
  EXPECT_TRUE(node.UI_IsDisabled());
}

TEST_F(HostedControl, AResourceThatHidesTheWidgetHidesTheControlAndNotTheControlsOwnFlag) {
  WidgetResource separator = Separator(kQYControlEventHandlerImpl);
  // Both flags are set before the widget exists, so this covers creation, where the test before it
  // covers later calls to Hide and Disable.
  separator.shown = false;
  separator.enabled = false;
  const Ref control = Control(Open(separator));
  const UI_Node& node = control->Get_UI_Node();
  EXPECT_TRUE(node.UI_Node::UI_IsShown() && !node.UI_IsShown());
  EXPECT_TRUE(!node.UI_Node::UI_IsDisabled() && node.UI_IsDisabled());
}

// The result view paints the list's background as its host; a half-clear background of the control lies over that.
TEST_F(HostedControl, DrawsItsHostsViewFirstAndItselfOverIt) {
  const Ref control = Control(Open({.boss = kPanelWidgetBoss,
                                    .id = kControl,
                                    .frame = KvRect::At(0, 0, 40, 40),
                                    .with = {{IControlView::kIID, kQYFontSearchResultViewImpl}}}));
  UI_Node& node = control->Get_UI_Node();
  // Only red is set, at half alpha, so the red channel should rise towards full while green and
  // blue fall to half of what lies beneath.
  node.UI_SetBackground(KvColor{.red = 1, .alpha = 0.5});

  const std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)> surface(
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, 4, 4), cairo_surface_destroy);
  const std::unique_ptr<cairo_t, void (*)(cairo_t*)> context(cairo_create(surface.get()), cairo_destroy);
  qynui::Painter painter(context.get());
  node.UI_Draw(painter);
  // Cairo may hold drawing back until a flush, so the pixels must not be read from memory before
  // it.
  cairo_surface_flush(surface.get());

  // An RGB24 pixel is a 32-bit word in native byte order with red in bits 16 to 23, green in 8 to
  // 15 and blue in 0 to 7; the top byte is unused.
  const auto pixel = *reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(surface.get()));
  const KvColor under = QuerySession<IInterfaceColors>()->GetColor(InterfaceColor::kListBackground);
  const auto channel = [pixel](int shift) { return static_cast<int>(pixel >> shift & 255); };
  // Half of full red plus half of the host's colour: a host red of 0.9 gives (1 + 0.9) / 2 * 255,
  // about 242. A control that did not paint over the host's view would leave about 230. The
  // tolerance of 2 allows for rounding.
  EXPECT_NEAR(channel(16), (1 + under.red) / 2 * 255, 2);
  EXPECT_NEAR(channel(8), under.green / 2 * 255, 2);
  EXPECT_NEAR(channel(0), under.blue / 2 * 255, 2);
}

// A press on the result view between its rows must not reach the popup's window, except while a dialog runs its loop.
TEST_F(HostedControl, TakesAPressThatNothingInsideTookButNotWhileADialogRuns) {
  const Ref control = Control(Open(Separator(kQYControlEventHandlerImpl)));
  UI_Node& node = control->Get_UI_Node();
  using Action = qynui::MouseEvent::Action;
  // The event goes straight to the node, at the centre of its own rectangle, so the result is this
  // control's answer and not that of whatever the desktop would find there.
  const auto takes = [&](Action action) {
    return node.UI_DoMouseEvent({.action = action, .position = node.UI_GetGlobalRect().Center()});
  };
  EXPECT_TRUE(takes(Action::kDown));
  for (const Action other : {Action::kUp, Action::kMove, Action::kWheel}) EXPECT_FALSE(takes(other));

  // Stays empty if the inner callback never runs, and an empty optional does not equal false, so
  // the check below also proves that the press was tried.
  std::optional<bool> tookInDialog;
  // RunModal does not return until the dialog ends, so the press must be queued before it and then
  // runs inside the dialog's loop. The Escape posted there ends the dialog; without it the outer
  // callback would never finish.
  RunLater([&] {
    RunLater([&] {
      tookInDialog = takes(Action::kDown);
      qynui::Desktop::Current()->Post(qynui::KeyEvent{.key = qynui::Key::kEscape});
    });
    qynui::UI_MessageBox{.message = "kDontShowAgainStr"_key}.RunModal();
  });
  app_.Play("wait 50");
  EXPECT_EQ(tookInDialog, false);
  EXPECT_FALSE(QuerySession<IApplicationState>()->IsInModalRun());
  EXPECT_TRUE(takes(Action::kDown));
}

TEST_F(HostedControl, TakesItsMnemonicOnlyInTheActiveWindowAndWithAlt) {
  const Ref control = Control(Open(Separator(kKeyTakingEHImpl)));
  UI_Node& node = control->Get_UI_Node();
  node.UI_SetMnemonic('m');
  // Asks the node directly instead of playing the key, so the node itself has to check the
  // modifier, the kind of event and whether its window is active.
  const auto press = [&](std::string_view key) { return node.UI_DoPreKeyboardEvent(*qynui::ParseKey(key)); };

  EXPECT_FALSE(press("M"));  // The letter alone is typing.
  EXPECT_FALSE(press("Alt+N"));
  // ParseKey gives a press. Turning it into a release shows that the right letter with Alt is
  // still refused when it is the key going up.
  qynui::KeyEvent release = *qynui::ParseKey("Alt+M");
  release.type = qynui::KeyEvent::Type::kRelease;
  EXPECT_FALSE(node.UI_DoPreKeyboardEvent(release));
  EXPECT_FALSE(node.UI_HasKeyboardFocus());

  // The second window becomes the active one, so the very press that succeeds further down is
  // refused here and moves no focus.
  const Ref other = Open({.boss = kPanelWidgetBoss}, {320, 220});
  EXPECT_FALSE(press("Alt+M"));
  EXPECT_FALSE(node.UI_HasKeyboardFocus());
  // Closing it makes the control's window active again, which is the only change before the same
  // press is taken.
  Query<IWindow>(other)->CloseWindow();
  windows_.pop_back();

  EXPECT_TRUE(press("Alt+M"));
  EXPECT_TRUE(node.UI_HasKeyboardFocus());
  EXPECT_EQ(QuerySession<IKeyboardFocusMgr>()->GetFocusWidget(), control);
}

TEST_F(HostedControl, AMnemonicClicksAControlThatTakesNoKeysAndLeavesNothingToType) {
  const Ref control = Control(Open(Separator(kClickOnlyEHImpl)));
  control->Get_UI_Node().UI_SetMnemonic('m');
  // This time the key goes through the application, and the wait gives the click time to do its
  // work before the count is read.
  app_.Play("key Alt+M\nwait 50");
  EXPECT_EQ(static_cast<ClickOnlyEH&>(*Query<IEventHandler>(control)).clicks, 1);
  EXPECT_FALSE(control->Get_UI_Node().UI_HasKeyboardFocus());

  // What came while the click did its work goes, and what comes after it stays.
  auto& handler = static_cast<ClickOnlyEH&>(*Query<IEventHandler>(control));
  // The handler now posts an Escape from within the click. Had that key survived, it would have
  // closed the window, so the open window below shows that it was dropped.
  handler.escapesDuringClick = true;
  app_.Play("key Alt+M\nwait 50");
  EXPECT_EQ(handler.clicks, 2);
  EXPECT_TRUE(Query<IWindow>(windows_.back())->IsOpen());
  handler.escapesDuringClick = false;
  app_.Play("key Escape\nwait 50");
  EXPECT_FALSE(Query<IWindow>(windows_.back())->IsOpen());
  // The Escape above closed the window, and the last part needs it open again, or the mnemonic
  // would fail for that reason and not because the control is disabled.
  Query<IWindow>(windows_.back())->OpenWindow(windows_.back()->GetFrame());

  // Not while it is disabled.
  control->Disable();
  app_.Play("key Alt+M\nwait 50");
  control->Enable();
  EXPECT_EQ(handler.clicks, 2);
}

// As the popup's result view is the panel of its own window.
TEST_F(HostedControl, AMnemonicReachesAControlThatIsItsWindowsPanel) {
  const KvRect frame = KvRect::At(300, 200, 300, 60);
  // Open() would put the control inside a window as a child. Here the window's own boss carries
  // the separator's view and the handler, so window and control are one widget.
  const Ref window = CreateWidgetNoInit(
      {.boss = kWindowBoss,
       .frame = frame,
       .with = {{IControlView::kIID, kFontSeparatorViewImpl}, {IEventHandler::kIID, kClickOnlyEHImpl}}});
  window->DoPostCreate();
  Query<IWindow>(window)->OpenWindow(frame);
  windows_.push_back(window);
  window->Get_UI_Node().UI_SetMnemonic('m');
  app_.Play("key Alt+M\nwait 50");
  EXPECT_EQ(static_cast<ClickOnlyEH&>(*Query<IEventHandler>(window)).clicks, 1);
}

TEST_F(HostedControl, TabReachesItThroughTheFocusManagerAndHidingItsWidgetTakesTheKeysAway) {
  const Ref control = Control(Open(Separator(kKeyTakingEHImpl)));
  const Ref focus = QuerySession<IKeyboardFocusMgr>();
  app_.Play("key Tab");
  EXPECT_TRUE(control->Get_UI_Node().UI_HasKeyboardFocus());
  EXPECT_EQ(focus->GetFocusWidget(), control);

  control->Hide();
  // Both records of the focus must be cleared together: the node that has it and the widget that
  // the manager names.
  EXPECT_EQ(qynui::GetFocus(), nullptr);
  EXPECT_EQ(focus->GetFocusWidget(), nullptr);
}

TEST_F(HostedControl, AFocusThatTheManagerRefusesIsNoFailureOnlyWhileTabAdvances) {
  const Ref control = Control(Open(Separator(kKeyTakingEHImpl)));
  UI_Node& node = control->Get_UI_Node();
  // Opened before the current focus is noted, so that the comparison at the end covers the three
  // attempts and not the change of window.
  Open({.boss = kPanelWidgetBoss}, {320, 220});  // It takes the input.
  UI_Node* const before = qynui::GetFocus();

  // True here does not mean that the focus arrived: the last check shows that it stayed where it
  // was. For the other two reasons the same refusal is reported as false.
  EXPECT_TRUE(node.UI_GainKeyboardFocus(FocusReason::kAdvance));
  EXPECT_FALSE(node.UI_GainKeyboardFocus(FocusReason::kProgram));
  EXPECT_FALSE(node.UI_GainKeyboardFocus(FocusReason::kMnemonic));
  EXPECT_EQ(qynui::GetFocus(), before);
}

TEST_F(HostedControl, ItPassesAFocusItDoesNotWantToItsParent) {
  // Three levels: the window, a panel whose handler takes keys, and in it a separator whose
  // handler does not.
  const Ref holder = Open({.boss = kPanelWidgetBoss,
                           .id = kHolder,
                           .frame = KvRect::At(0, 0, 300, 60),
                           .with = {{IEventHandler::kIID, kKeyTakingEHImpl}},
                           .children = {Separator(kQYControlEventHandlerImpl)}});
  UI_Node& node = Control(holder)->Get_UI_Node();
  EXPECT_FALSE(node.UI_WantsKeyboardFocus());
  // The call succeeds although the node asked is not the one that gets the focus; the panel around
  // it does.
  EXPECT_TRUE(node.UI_GainKeyboardFocus(FocusReason::kProgram));
  EXPECT_EQ(qynui::GetFocus(), &FindWidget(holder, kHolder)->Get_UI_Node());
}

TEST_F(HostedControl, AltShowsTheMnemonicsOfAControlThatHasOneUntilItIsLetGo) {
  const Ref control = Control(Open(Separator(kKeyTakingEHImpl)));
  const UI_Node& node = control->Get_UI_Node();
  // N is not the mnemonic, now or later, so Alt's effect on the display is seen without the
  // control being clicked or focused.
  app_.Play("key Alt+N");
  EXPECT_FALSE(node.UI_IsMnemonicDisplayOn());  // It has none.

  control->Get_UI_Node().UI_SetMnemonic('m');
  app_.Play("key Alt+N");
  EXPECT_TRUE(node.UI_IsMnemonicDisplayOn());
  EXPECT_FALSE(node.UI_HasKeyboardFocus());
  // Shift together with Alt keeps the display on; the Escape after it, a key without Alt, turns it
  // off.
  app_.Play("key Shift+Alt+N");
  EXPECT_TRUE(node.UI_IsMnemonicDisplayOn());
  app_.Play("key Escape");
  EXPECT_FALSE(node.UI_IsMnemonicDisplayOn());
}

// A press is always the widget's to take; a release ends at the control only for Delete without modifiers.
TEST_F(HostedControl, OfTheKeyEventsOnlyThePlainReleaseOfDeleteEndsAtIt) {
  const Ref control = Control(Open(Separator(kKeyTakingEHImpl)));
  app_.Play("key Tab");
  ASSERT_TRUE(control->Get_UI_Node().UI_HasKeyboardFocus());
  auto& handler = static_cast<KeyTakingEH&>(*Query<IEventHandler>(control));

  // Delete with each modifier in turn shows that one modifier is enough to let the release go on;
  // the other rows show that other keys do so with and without modifiers.
  const struct {
    std::string_view key;
    bool releaseEnds;
  } cases[] = {
      {"Delete", true},     {"Shift+Delete", false}, {"Ctrl+Delete", false},     {"Alt+Delete", false},
      {"Backspace", false}, {"Left", false},         {"Shift+Backspace", false}, {"Ctrl+Left", false},
  };
  for (const auto& [key, releaseEnds] : cases) {
    // Each case must see only its own two events, and the list may still hold those of the case
    // before or of the Tab.
    handler.keys.clear();
    app_.Play("key " + std::string(key) + "\nwait 50");
    EXPECT_THAT(handler.keys, testing::ElementsAre("KeyDown press goes on",
                                                   releaseEnds ? "KeyUp release ends" : "KeyUp release goes on"))
        << key;
  }
}

// Every other control acts on the press alone: Backspace takes one character, Tab moves on by one control, and Escape
// closes one window.
TEST_F(HostedControl, AKeysReleaseDoesNotRepeatWhatItsPressDid) {
  std::ostringstream story;
  // The caret stands after the c, so one Backspace leaves "ab". Acting on the release as well
  // would leave "a".
  app_.Play("text \"abc\"\nselect 3 3\nkey Backspace\nprint story", "script", story);
  EXPECT_EQ(story.str(), "ab\n");

  WidgetResource second = Separator(kKeyTakingEHImpl);
  second.id = kHolder;
  second.frame = KvRect::At(8, 20, 200, 4);
  // Tab takes the children in order. One step lands on the first separator; a second step on the
  // release would land on the one below it.
  const Ref controls = Open({.boss = kPanelWidgetBoss,
                             .frame = KvRect::At(0, 0, 300, 60),
                             .children = {Separator(kKeyTakingEHImpl), std::move(second)}});
  app_.Play("key Tab");
  EXPECT_EQ(qynui::GetFocus(), &Control(controls)->Get_UI_Node());

  // With two windows open, an Escape that also acted on its release would close the upper one and
  // then the one beneath.
  const Ref above = Open({.boss = kPanelWidgetBoss}, {320, 220});
  app_.Play("key Escape\nwait 50");
  EXPECT_FALSE(Query<IWindow>(above)->IsOpen());
  EXPECT_TRUE(Query<IWindow>(controls)->IsOpen());
}

}  // namespace
