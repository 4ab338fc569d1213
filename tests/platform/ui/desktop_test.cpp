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

/// Takes every press of the left button, and so what follows it until the release.
class Grip final : public qynui::UI_Node {
 public:
  bool UI_DoMouseEvent(const qynui::MouseEvent& event) override {
    seen.push_back(event.action);
    return true;
  }

  std::vector<qynui::MouseEvent::Action> seen;
};

// The left button holds the pointer until it is released, as it does for a drag of a scroll bar's thumb.
TEST(DesktopButtons, AnotherButtonPressedDuringADragClosesNothing) {
  using Action = qynui::MouseEvent::Action;
  using Button = qynui::MouseEvent::Button;
  const auto shared = std::make_shared<qynui::Desktop>(KvPoint{200, 100});
  qynui::Desktop& desktop = *shared;
  const auto popup = std::make_shared<qynui::UI_Window>(qynui::UI_Window::Kind::kPopup);
  auto& grip = popup->UI_Add<Grip>(KvRect::At(0, 0, 100, 100));
  popup->Open(KvRect::At(0, 0, 100, 100));

  const auto post = [&desktop](Action action, KvReal x, Button button = Button::kLeft) {
    return [&desktop, action, x, button] {
      desktop.Post(qynui::MouseEvent{.action = action, .position = {x, 50}, .button = button});
    };
  };
  std::vector<bool> open;
  const auto look = [&] { open.push_back(popup->IsOpen()); };
  Steps steps(desktop, {post(Action::kDown, 50), post(Action::kMove, 150), post(Action::kDown, 150, Button::kRight),
                        post(Action::kUp, 150, Button::kRight), look, post(Action::kUp, 150), look,
                        post(Action::kDown, 150, Button::kRight), look});
  desktop.Run(steps);
  // Once the left button is up, a press of another one outside closes the popup, as a press of the left one does.
  EXPECT_THAT(open, testing::ElementsAre(true, true, false));
  EXPECT_THAT(grip.seen, testing::ElementsAre(Action::kDown, Action::kDrag, Action::kUp));
}

}  // namespace
