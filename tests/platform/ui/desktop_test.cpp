#include "folvane/ui/desktop.h"

#include <cairo.h>
#include <gmock/gmock.h>

#include <functional>
#include <memory>
#include <vector>

#include "folvane/ui/icons.h"
#include "folvane/ui/value_controls.h"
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

using Surface = std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)>;

/// White, `width` by `height` pixels, with `scale` pixels to the unit.
Surface WhiteSurface(int width, int height, double scale) {
  Surface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height), cairo_surface_destroy);
  cairo_surface_set_device_scale(surface.get(), scale, scale);
  return surface;
}

std::string PixelsOf(cairo_surface_t* surface) {
  cairo_surface_flush(surface);
  const auto* pixels = reinterpret_cast<const char*>(cairo_image_surface_get_data(surface));
  return {pixels, pixels + cairo_image_surface_get_stride(surface) * cairo_image_surface_get_height(surface)};
}

/// Draws on the surface with a painter, over white.
void Draw(cairo_surface_t* surface, const std::function<void(qynui::Painter&)>& draw) {
  const std::unique_ptr<cairo_t, void (*)(cairo_t*)> context(cairo_create(surface), cairo_destroy);
  cairo_set_source_rgb(context.get(), 1, 1, 1);
  cairo_paint(context.get());
  qynui::Painter painter(context.get());
  draw(painter);
}

TEST(DesktopScale, HasThatManyPixelsEachWayAndPaintsWholePixels) {
  qynui::Desktop desktop({200, 100}, 1.5);
  EXPECT_EQ(cairo_image_surface_get_width(desktop.Surface()), 300);
  EXPECT_EQ(cairo_image_surface_get_height(desktop.Surface()), 150);
  desktop.Paint();

  // 0.5 units is 0.75 pixels, and 10.2 units 15.3 pixels.
  desktop.AddDamage({0.5, 0.5, 10.2, 10.2});
  const KvRect painted = desktop.Paint();
  EXPECT_EQ(desktop.ToPixels(painted), (KvRect{0, 0, 16, 16}));
  EXPECT_NEAR(painted.right, 16 / 1.5, 1e-12);

  // A window of an odd number of pixels is a fraction of a unit wider.
  desktop.UI_SetLocalRectF(KvRect::At(0, 0, 1201 / 1.5, 100));
  EXPECT_EQ(cairo_image_surface_get_width(desktop.Surface()), 1201);
}

// Drawn at the screen's resolution: the same pixels as twice the size at one pixel to the unit, which an enlarged
// picture of the small one is not.
TEST(DesktopScale, TextAndIconsAreDrawnAtTheResolutionOfTheScreen) {
  static const qynui::IconSources kIcons{
      {"test-ring", R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10">
                         <circle cx="5" cy="5" r="3.3" fill="none" stroke="black"/></svg>)"},
      {"test-ring-twice", R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="20" viewBox="0 0 10 10">
                               <circle cx="5" cy="5" r="3.3" fill="none" stroke="black"/></svg>)"},
  };
  const auto scaled = WhiteSurface(80, 60, 2);
  Draw(scaled.get(), [](qynui::Painter& painter) {
    painter.DrawTextAt("g", {10, 20}, {.size = 12});
    painter.DrawIconAt("test-ring", {20, 5});
  });
  const auto large = WhiteSurface(80, 60, 1);
  Draw(large.get(), [](qynui::Painter& painter) {
    painter.DrawTextAt("g", {20, 40}, {.size = 24});
    painter.DrawIconAt("test-ring-twice", {40, 10});
  });
  EXPECT_EQ(PixelsOf(scaled.get()), PixelsOf(large.get()));

  const auto small = WhiteSurface(40, 30, 1);
  Draw(small.get(), [](qynui::Painter& painter) {
    painter.DrawTextAt("g", {10, 20}, {.size = 12});
    painter.DrawIconAt("test-ring", {20, 5});
  });
  const auto enlarged = WhiteSurface(80, 60, 1);
  Draw(enlarged.get(), [&](qynui::Painter& painter) {
    cairo_t* context = painter.Context();
    cairo_scale(context, 2, 2);
    cairo_set_source_surface(context, small.get(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(context), CAIRO_FILTER_NEAREST);
    cairo_paint(context);
  });
  EXPECT_NE(PixelsOf(scaled.get()), PixelsOf(enlarged.get()));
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

// A key pressed during a drag of a slider is the slider's: Escape takes the drag back and leaves the popup open.
TEST(DesktopButtons, EscapeDuringADragOfASliderTakesTheDragBackAndLeavesThePopupOpen) {
  using Action = qynui::MouseEvent::Action;
  const auto shared = std::make_shared<qynui::Desktop>(KvPoint{200, 100});
  qynui::Desktop& desktop = *shared;
  const auto popup = std::make_shared<qynui::UI_Window>(qynui::UI_Window::Kind::kPopup);
  auto& slider = popup->UI_Add<qynui::UI_Slider>(KvRect::At(0, 0, 100, 20));
  slider.SetExtent(0, 100);
  slider.SetValue(20);
  popup->Open(KvRect::At(0, 0, 100, 100));

  const auto post = [&desktop](Action action, KvReal x) {
    return [&desktop, action, x] {
      desktop.Post(
          qynui::MouseEvent{.action = action, .position = {x, 10}, .button = qynui::MouseEvent::Button::kLeft});
    };
  };
  const auto escape = [&desktop] { desktop.Post(qynui::KeyEvent{.key = qynui::Key::kEscape}); };
  std::vector<std::pair<bool, bool>> seen;  // Open, and back at the value from before the drag.
  const auto look = [&] { seen.emplace_back(popup->IsOpen(), slider.GetValue() == 20); };
  Steps steps(desktop, {post(Action::kDown, 80), look, escape, look, post(Action::kUp, 80), look, escape, look});
  desktop.Run(steps);
  EXPECT_THAT(seen, testing::ElementsAre(std::pair(true, false), std::pair(true, true), std::pair(true, true),
                                         std::pair(false, true)));
}

}  // namespace

namespace {

// Japanese sets no blanks between its words: a line may end between any two of its characters, but never before a
// comma or a full stop, nor after an opening bracket. A blank before a path must not leave the line half empty.
TEST(WrapText, FillsALineOfJapaneseTextAndBreaksOnlyWhereItMay) {
  const std::string path = "/tmp/d/Nimbra/users/1/wishes";
  const std::string text = path + " に種類の異なるもの (リンク、フォルダーの場所にあるファイル) がありました。";
  const struct {
    std::string fits;
    std::string firstLine;
  } cases[] = {
      {path + " に種類の異なるもの (リンク、フォ", path + " に種類の異なるもの (リンク、フォ"},
      {path + " に種類の異なるもの (リンク", path + " に種類の異なるもの (リン"},
      {path + " に種類の異なるもの (", path + " に種類の異なるもの"},
  };
  for (const auto& [fits, firstLine] : cases) {
    const KvReal width = qynui::MeasureText(KvString(fits)) + 0.5;
    const auto lines = qynui::WrapText(KvString(text), width);
    ASSERT_GT(lines.size(), 1U) << fits;
    EXPECT_EQ(lines.front().Utf8(), firstLine);
  }
  const auto english = qynui::WrapText(KvString("Activate this font? It is downloaded"),
                                       qynui::MeasureText(KvString("Activate this font? It is dow")));
  EXPECT_EQ(english.front().Utf8(), "Activate this font? It is");
}

}  // namespace
