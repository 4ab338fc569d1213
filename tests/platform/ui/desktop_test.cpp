#include "folvane/ui/desktop.h"

#include <gmock/gmock.h>

#include <functional>
#include <memory>
#include <vector>

#include "os/controls.h"

namespace {

using namespace std::chrono_literals;

/// Takes one step a turn of the loop, and then ends it.
class Steps final : public qynui::InputSource {
 public:
  Steps(qynui::Desktop& desktop, std::vector<std::function<void()>> steps)
      : desktop_(desktop), steps_(std::move(steps)) {}

  void Pump() override {
    if (next_ == steps_.size()) return desktop_.Quit();
    steps_[next_++]();
  }

 private:
  qynui::Desktop& desktop_;
  std::vector<std::function<void()>> steps_;
  std::size_t next_ = 0;
};

std::string Tip(const qynui::Desktop& desktop) { return desktop.ShownTip().Utf8(); }

// A list that fills its rows again hides the row under a resting pointer and shows another in its place.
TEST(DesktopTips, ATipIsForWhatLiesUnderTheRestingPointerWhenItIsDue) {
  const auto shared = std::make_shared<qynui::Desktop>(KvPoint{200, 100});
  qynui::Desktop& desktop = *shared;
  auto& first = desktop.UI_Add<qynui::UI_Node>(KvRect::At(0, 0, 100, 100));
  auto& second = desktop.UI_Add<qynui::UI_Node>(KvRect::At(0, 0, 100, 100));
  first.UI_SetToolTip("First");
  second.UI_SetToolTip("Second");
  second.UI_Show(false);

  std::vector<std::string> tips;
  const auto look = [&] { tips.push_back(Tip(desktop)); };
  const auto moveTo = [&desktop](KvReal x) {
    return [&desktop, x] { desktop.Post(qynui::MouseEvent{.position = {x, 50}}); };
  };
  const auto wait = [](std::chrono::milliseconds time) { return [time] { os::AdvanceClocks(time); }; };
  const auto refill = [&] {
    first.UI_Show(false);
    second.UI_Show(true);
  };
  Steps steps(desktop, {moveTo(50), wait(700ms), look,                 // The first's tip.
                        moveTo(150), moveTo(50), wait(300ms), refill,  // Away and back; the rows change.
                        wait(400ms), look, wait(700ms), look});        // The second's tip, after its own wait.
  desktop.Run(steps);
  EXPECT_THAT(tips, testing::ElementsAre("First", "", "Second"));
}

}  // namespace
