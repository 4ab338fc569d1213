// What no script can see. The controls themselves are tested in tests/scenarios/fontmenu.

#include <gmock/gmock.h>

#include "app/application.h"
#include "find_node.h"
#include "folvane/fontmenu/deferred_call.h"
#include "folvane/fonts/font_folders.h"
#include "folvane/fonts/font_mgr.h"
#include "folvane/object/event_loop.h"
#include "folvane/text/selection.h"
#include "folvane/textpanel/font_observers.h"
#include "fontmenu/variable_fonts.h"
#include "os/controls.h"
#include "os/file_system.h"
#include "support/test_support.h"

namespace {

using namespace std::chrono_literals;
using qynui::InteractionPhase;

// Reads two bytes, high byte first, as OpenType stores its numbers: 0x01 0x90 gives 400. Without
// the casts a byte from 0x80 up could extend its sign into the high bits. Both bytes must lie
// within the view, as operator[] does not check.
std::uint16_t ReadU16(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) << 8 |
                                    static_cast<unsigned char>(bytes[at + 1]));
}

std::uint32_t ReadU32(std::string_view bytes, std::size_t at) {
  // The high half is widened before the shift; a 16-bit operand would be promoted to int, where a
  // set top bit overflows.
  return std::uint32_t{ReadU16(bytes, at)} << 16 | ReadU16(bytes, at + 2);
}

/// Where a table of an OpenType file begins, and its length.
std::pair<std::size_t, std::size_t> FindTable(std::string_view font, std::string_view tag) {
  // The table count stands at byte 4 of the file. A 12-byte header comes first, then records of 16
  // bytes: tag, checksum, offset at 8, length at 12.
  constexpr std::size_t kDirectory = 12, kRecord = 16;
  for (std::size_t i = 0, count = ReadU16(font, 4); i < count; ++i) {
    const std::size_t record = kDirectory + i * kRecord;
    if (font.substr(record, 4) == tag) return {ReadU32(font, record + 8), ReadU32(font, record + 12)};
  }
  return {};
}

/// Inter under another family name, with each of its axes marked as hidden.
std::string InterWithHiddenAxes(const std::string& family) {
  // The new name must be as long as "Inter", five letters: a replacement of another length would
  // move all that follows it and make the offsets in the font wrong.
  std::string font = test::Contents("/usr/share/fonts/truetype/inter-vf/Inter.var.ttf");
  const auto [fvar, fvarLength] = FindTable(font, "fvar");
  // The fvar table gives the start of its axis records at byte 4, their number at 8 and the size
  // of each at 10.
  const std::size_t axes = fvar + ReadU16(font, fvar + 4);
  const std::size_t axisSize = ReadU16(font, fvar + 10);
  // The flags are a 16-bit number at byte 16 of a record. Its lowest bit, which hides the axis, is
  // therefore in byte 17, hence the + 1 below.
  constexpr std::size_t kFlags = 16;
  for (std::size_t i = 0, count = ReadU16(font, fvar + 8); i < count; ++i) font[axes + i * axisSize + kFlags + 1] |= 1;

  const auto [name, nameLength] = FindTable(font, "name");
  const auto rename = [&](const std::string& from, const std::string& to) {
    // The search goes on behind the replacement, so a new name that contains the old one is not
    // replaced again. The bound keeps matches outside the name table untouched.
    for (std::size_t at = font.find(from, name); at != std::string::npos && at < name + nameLength;
         at = font.find(from, at + to.size()))
      font.replace(at, from.size(), to);
  };
  // Makes big-endian UTF-16 by putting a zero byte before each character, which holds for ASCII
  // alone.
  const auto wide = [](const std::string& text) {
    std::string utf16;
    for (const char c : text) utf16 += {'\0', c};
    return utf16;
  };
  // The table may keep a name in single bytes and in UTF-16. Neither search finds the other form,
  // because zero bytes separate the letters of the second.
  rename("Inter", family);
  rename(wide("Inter"), wide(family));
  return font;
}

class FontControls : public testing::Test {
 protected:
  // Selects text in a font with axes, so that a reported value has something to apply to. The text
  // has no coordinates of its own yet, and Weight() starts at 0.
  FontControls() { application_.Play("text Room\nfont Inter\nselect all"); }

  Ref<IControlView> AxesButton() const {
    return GetWidgetFromUI_Node(*FindNode(application_.GetDesktop(), "font-axes"));
  }

  // Stands in for the axis popup by broadcasting from the button. The change is a local, so the
  // pointer to it is good only until Broadcast returns.
  void Report(InteractionPhase kind, double value, std::uint32_t axis = 0) const {
    const AxisValueChange change{kind, value, axis};
    Broadcast(AxesButton(), kAxisValueChangedMsg, kAxisValueProtocol, &change);
  }

  // The clocks move first, so that work falling due within these 20 ms runs in the same call.
  static void Tick() {
    os::AdvanceClocks(20ms);
    event_loop::RunDueWork();
  }

  /// 0 for text without coordinates of its own.
  static double Weight() {
    const DesignVector axes = QueryActiveStory()->GetRunAt(0)[attr::kDesignAxes];
    return axes.empty() ? 0 : axes.front() / kFixedOne;
  }

  static IUndoHistory& History() { return *QuerySession<IUndoHistory>(); }
  static IDeferredCallService& Calls() { return *QuerySession<IDeferredCallService>(); }

  // Declared before the application, which takes its path while being constructed and is destroyed
  // before the folder.
  test::TempFolder folder_;
  Application application_{{.dataFolder = folder_.Path(), .offline = true}};
};

TEST_F(FontControls, ADragAppliesOnTimerTicksInsideOneSequence) {
  Report(InteractionPhase::kBegins, 410);
  Report(InteractionPhase::kContinues, 450);
  Report(InteractionPhase::kContinues, 500.5);
  // Values reported during a drag wait for the timer. The tick then applies the latest, 500.5, and
  // 450 is never seen.
  EXPECT_EQ(Weight(), 0);
  Tick();
  EXPECT_EQ(Weight(), 500.5);

  // A second beginning keeps the sequence that is open.
  Report(InteractionPhase::kBegins, 590);
  Report(InteractionPhase::kContinues, 600);
  Tick();
  // The end of a drag applies its value at once, without a tick, and stops the timer.
  Report(InteractionPhase::kEnds, 640);
  EXPECT_EQ(Weight(), 640);
  EXPECT_FALSE(Calls().IsTimerRunning());

  // The final value is a step of its own, so the first undo returns to 600. The second goes
  // straight to 0, past 500.5: both ticks belong to one sequence, in spite of the second
  // beginning.
  ASSERT_TRUE(History().Undo());
  EXPECT_EQ(Weight(), 600);
  ASSERT_TRUE(History().Undo());
  EXPECT_EQ(Weight(), 0);
}

TEST_F(FontControls, AnAxisValueBecomesTheNearestCoordinateAndAHalfRoundsUp) {
  constexpr double kStep = 1.0 / kFixedOne;  // One unit of a coordinate.
  const struct {
    std::uint32_t axis;
    double value;
    double coordinate;  // In units of 1/65536.
  } cases[] = {
      {0, 400, 400 * kFixedOne},
      {0, 100.5, 100 * kFixedOne + kFixedOne / 2},
      {0, 400 - 0.3 * kStep, 400 * kFixedOne},
      {0, 400 + 0.49 * kStep, 400 * kFixedOne},
      {0, 400 + 0.5 * kStep, 400 * kFixedOne + 1},
      {1, -0.5, -kFixedOne / 2},
      {1, -0.5 + 0.3 * kStep, -kFixedOne / 2},
      {1, -0.5 + 0.5 * kStep, -kFixedOne / 2 + 1},
  };
  // Each value is reported as the end of a drag, which needs no tick. Halves go towards positive
  // infinity, not away from zero: -32768 + 0.5 units becomes -32767.
  for (const auto& [axis, value, coordinate] : cases) {
    Report(InteractionPhase::kEnds, value, axis);
    EXPECT_EQ(QueryActiveStory()->GetRunAt(0)[attr::kDesignAxes].at(axis), coordinate) << value;
  }
}

TEST_F(FontControls, StrayMessagesAndAnotherUsersObjectChangeNothing) {
  // The font has axes 0 and 1, so index 2 names none; the next message carries a phase that is
  // none of those used in a drag.
  Report(InteractionPhase::kEnds, 700, 2);
  Report(InteractionPhase{4}, 700);
  Report(InteractionPhase::kBegins, 700);
  // The open drag has the timer running, and this request hands it an object of a foreign type.
  // The tick must pass over it.
  Calls().RequestCall(std::weak_ptr<qynui::UI_Node>());
  Tick();
  EXPECT_EQ(Weight(), 0);
}

TEST_F(FontControls, DetachingEndsOnlyADragOfItsOwn) {
  const Ref observer = Query<IObserver>(AxesButton());
  Report(InteractionPhase::kBegins, 410);
  Report(InteractionPhase::kContinues, 500);
  Tick();
  observer->AutoDetach();
  EXPECT_FALSE(Calls().IsTimerRunning());
  // That there is something to undo shows that detaching closed the sequence and kept what was
  // applied.
  EXPECT_TRUE(History().Undo());

  observer->AutoAttach();
  // This timer belongs to the test, and no drag is open, so the observer must leave it running.
  Calls().StartTimer([](const std::any&) {}, 150ms, IDeferredCallService::Pace::kOnceRested);
  observer->AutoDetach();
  EXPECT_TRUE(Calls().IsTimerRunning());
}

TEST_F(FontControls, TheTimerCallsOnlyForARequest) {
  int calls = 0;
  // The arguments 1, 10 and 100 show in the sum which requests were served. This one precedes the
  // timer's start and is dropped.
  Calls().RequestCall(1);
  Calls().StartTimer(
      [&](const std::any& object) {
        calls += std::any_cast<int>(object);
        Calls().SetInCallback(true);
        Calls().CallDone();
      },
      20ms, IDeferredCallService::Pace::kAtNextTick);
  Tick();
  Calls().RequestCall(10);
  // Replaces the request for 10 before the tick. CallDone has cleared it by the tick after, so the
  // sum stays at 100.
  Calls().RequestCall(100);
  Tick();
  Tick();
  EXPECT_EQ(calls, 100);
  EXPECT_FALSE(Calls().IsInCallback());
}

TEST_F(FontControls, ARestedTimerCallsOnlyOnceThePeriodHasPassedWithoutANewRequest) {
  std::vector<int> calls;
  Calls().StartTimer(
      [&](const std::any& object) {
        calls.push_back(std::any_cast<int>(object));
        Calls().CallDone();
      },
      60ms, IDeferredCallService::Pace::kOnceRested);
  // Time runs in ticks of 20 ms against a period of 60. The second request comes at 40 ms, so
  // nothing is called at 80, though the first is older than 60 by then; the call is due at 100.
  Calls().RequestCall(1);
  Tick();
  Tick();
  Calls().RequestCall(2);
  Tick();
  Tick();
  EXPECT_TRUE(calls.empty()) << "a new request starts the wait again";
  Tick();
  Tick();
  EXPECT_EQ(calls, std::vector{2});
  Tick();
  Tick();
  Tick();
  EXPECT_EQ(calls, std::vector{2}) << "one call for each rest";
  EXPECT_TRUE(Calls().IsTimerRunning());
}

TEST_F(FontControls, AVariableFontWhoseAxesAreAllHiddenOpensAnEmptyAxisPopup) {
  test::WriteFile(folder_ / "sync/font", InterWithHiddenAxes("Hider"));
  QuerySession<IFontFolders>()->SetSyncFolders({folder_ / "sync"});
  application_.Play(R"(
    font Hider
    click font-axes
    expect size-of VarFontPopup "249 x 15"
    key Escape
    expect state VarFontPopup absent
  )");
}

TEST_F(FontControls, AFontFileMayGoWhileItsListIsOpen) {
  const std::string file = folder_ / "sync/font";
  test::WriteFile(file, test::Contents("/usr/share/fonts/opentype/comic-neue/ComicNeue-Regular.otf"));
  QuerySession<IFontFolders>()->SetSyncFolders({folder_ / "sync"});
  const auto isInstalled = [] { return QuerySession<IFontMgr>()->QueryFamily("Comic Neue") != nullptr; };
  ASSERT_TRUE(isInstalled());

  const std::vector<std::string> lines{"click strip-font-family-arrow",
                                       "hover strip-font-family-list \"Comic Neue\"",
                                       "click strip-font-family-list \"Comic Neue\"",
                                       "expect alert \"The font “Comic Neue” is not installed.\"",
                                       "click alert-ok",
                                       "expect attribute font-family Inter"};
  // Counts the lines handed out. At 1 the first line has been played, so the list is open when the
  // file goes.
  std::size_t next = 0;
  const auto nextLine = [&]() -> std::optional<std::string> {
    if (next == 1) {
      os::RemoveFile(file);
      // Runs the due work on each try, until the font manager has noticed that the file is gone.
      EXPECT_TRUE(test::Eventually([&] { return event_loop::RunDueWork(), !isInstalled(); }));
    }
    // Paints before each line, so the open list is also drawn after its font has disappeared.
    application_.GetDesktop().Paint();
    return next < lines.size() ? std::optional(lines[next++]) : std::nullopt;
  };
  application_.Play(nextLine, "script", std::cout);
  // Reached only if the script asked for its last line, and so did not stop before.
  EXPECT_EQ(next, lines.size());
}

}  // namespace
