#include "app/sdl_window.h"

#include <cairo.h>

#include <algorithm>
#include <optional>
#include <stdexcept>

#include "folvane/object/event_loop.h"

namespace {

using qynui::Key;
using Action = qynui::MouseEvent::Action;

constexpr SDL_Point kSmallestSize{800, 560};

constexpr std::pair<SDL_Keycode, Key> kKeys[] = {
    {SDLK_RETURN, Key::kReturn}, {SDLK_KP_ENTER, Key::kReturn},     {SDLK_ESCAPE, Key::kEscape},
    {SDLK_TAB, Key::kTab},       {SDLK_BACKSPACE, Key::kBackspace}, {SDLK_DELETE, Key::kDelete},
    {SDLK_LEFT, Key::kLeft},     {SDLK_RIGHT, Key::kRight},         {SDLK_UP, Key::kUp},
    {SDLK_DOWN, Key::kDown},     {SDLK_HOME, Key::kHome},           {SDLK_END, Key::kEnd},
    {SDLK_PAGEUP, Key::kPageUp}, {SDLK_PAGEDOWN, Key::kPageDown},
};

std::optional<qynui::MouseEvent::Button> ButtonOf(Uint8 button) {
  using Button = qynui::MouseEvent::Button;
  switch (button) {
    case SDL_BUTTON_LEFT: return Button::kLeft;
    case SDL_BUTTON_MIDDLE: return Button::kMiddle;
    case SDL_BUTTON_RIGHT: return Button::kRight;
    default: return std::nullopt;
  }
}

/// The right Alt key is left to the keyboard layout, which types with it.
qynui::Modifiers ModifiersOf(int state) {
  return {(state & KMOD_SHIFT) != 0, (state & KMOD_CTRL) != 0, (state & KMOD_LALT) != 0};
}

/// The pixels of the first screen that windows may take, or none known.
std::optional<SDL_Point> UsableScreenSize() {
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return std::nullopt;
  return SDL_Point{usable.w, usable.h};
}

/// A size in pixels, no larger than the screen each way.
SDL_Point WithinScreen(KvPoint size, std::optional<SDL_Point> screen) {
  SDL_Point pixels{static_cast<int>(size.x + 0.5), static_cast<int>(size.y + 0.5)};
  if (screen) pixels = {std::min(pixels.x, screen->x), std::min(pixels.y, screen->y)};
  return pixels;
}

}  // namespace

SdlWindow::SdlWindow(qynui::Desktop& desktop) : desktop_(desktop) {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  // Left to itself SDL would fall back to a window that nobody can see.
  SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11,wayland", SDL_HINT_DEFAULT);

  // The window is as many pixels as the desktop has; the desktop counts in units.
  if (SDL_Init(SDL_INIT_VIDEO) != 0) throw std::runtime_error(std::string("cannot open the window: ") + SDL_GetError());
  // On a small screen of high density the desktop's pixels can outnumber the screen's: a window that large would open
  // with its menus and panel beyond the screen's edges, and a minimum that large would keep it there. Both are held
  // to the screen's usable area, and the desktop takes the window's size.
  const std::optional<SDL_Point> screen = UsableScreenSize();
  const SDL_Point size = WithinScreen(desktop.ToPixels(desktop.UI_GetBounds()).Size(), screen);
  window_ =
      SDL_CreateWindow("Folvane", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.x, size.y, SDL_WINDOW_RESIZABLE);
  if (!window_) throw std::runtime_error(std::string("cannot open the window: ") + SDL_GetError());
  const SDL_Point smallest =
      WithinScreen(desktop.ToPixels(KvRect::At(0, 0, kSmallestSize.x, kSmallestSize.y)).Size(), screen);
  SDL_SetWindowMinimumSize(window_, smallest.x, smallest.y);
  SDL_Point shown{};
  SDL_GetWindowSize(window_, &shown.x, &shown.y);
  desktop_.UI_SetLocalRectF(KvRect::At({}, InUnits(shown.x, shown.y)));
  cursors_ = {SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW), SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_IBEAM),
              SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND)};
  event_loop::SetWaker([] {
    SDL_Event wake{.type = SDL_USEREVENT};
    SDL_PushEvent(&wake);
  });
}

SdlWindow::~SdlWindow() {
  event_loop::SetWaker(nullptr);
  std::ranges::for_each(cursors_, SDL_FreeCursor);
  SDL_DestroyWindow(window_);
  SDL_Quit();
}

void SdlWindow::Pump() {
  Present();
  constexpr std::chrono::milliseconds kLongestSleep = std::chrono::hours(1);
  SDL_Event event;
  if (SDL_WaitEventTimeout(&event,
                           std::min(event_loop::TimeToNextWork().value_or(kLongestSleep), kLongestSleep).count()) == 0)
    return;
  // All that has piled up is handled before the next painting.
  do Forward(event);
  while (SDL_PollEvent(&event) != 0);
}

bool SdlWindow::AwaitInput(std::chrono::milliseconds limit) {
  for (SDL_Event event; SDL_WaitEventTimeout(&event, limit.count()) != 0;) {
    if (Forward(event)) return true;
  }
  return false;
}

void SdlWindow::Present() {
  if (SDL_Cursor* cursor = cursors_[ToNumber(desktop_.CurrentCursor())]; cursor != SDL_GetCursor())
    SDL_SetCursor(cursor);
  const KvRect changed = desktop_.Paint();
  SDL_Surface* screen = changed.IsEmpty() ? nullptr : SDL_GetWindowSurface(window_);
  if (!screen) return;

  cairo_surface_t* pixels = desktop_.Surface();
  constexpr int kDepth = 32;
  const std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> source(
      SDL_CreateRGBSurfaceWithFormatFrom(cairo_image_surface_get_data(pixels), cairo_image_surface_get_width(pixels),
                                         cairo_image_surface_get_height(pixels), kDepth,
                                         cairo_image_surface_get_stride(pixels), SDL_PIXELFORMAT_RGB888),
      SDL_FreeSurface);
  const KvRect onScreen = desktop_.ToPixels(changed);
  const SDL_Rect area{static_cast<int>(onScreen.left), static_cast<int>(onScreen.top),
                      static_cast<int>(onScreen.Width()), static_cast<int>(onScreen.Height())};
  SDL_Rect drawn = area;
  SDL_BlitSurface(source.get(), &area, screen, &drawn);
  SDL_UpdateWindowSurfaceRects(window_, &drawn, 1);
}

bool SdlWindow::Forward(const SDL_Event& event) {
  const qynui::Modifiers modifiers = ModifiersOf(SDL_GetModState());
  const auto post = [&](Action action, int wheel = 0) {
    desktop_.Post(qynui::MouseEvent{action, pointer_, modifiers, clicks_, wheel});
    return true;
  };
  switch (event.type) {
    case SDL_MOUSEMOTION: pointer_ = InUnits(event.motion.x, event.motion.y); return post(Action::kMove);
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const auto button = ButtonOf(event.button.button);
      if (!button) return false;
      pointer_ = InUnits(event.button.x, event.button.y);
      const Action action = event.type == SDL_MOUSEBUTTONDOWN ? Action::kDown : Action::kUp;
      // The moves of a drag tell which click of the left button it follows.
      if (*button != qynui::MouseEvent::Button::kLeft) {
        desktop_.Post(qynui::MouseEvent{action, pointer_, modifiers, event.button.clicks, 0, *button});
        return true;
      }
      clicks_ = event.button.clicks;
      return post(action);
    }
    case SDL_MOUSEWHEEL: return event.wheel.y != 0 && post(Action::kWheel, event.wheel.y);
    case SDL_KEYDOWN: return ForwardKey(event.key.keysym);
    case SDL_KEYUP: return ForwardKeyRelease(event.key.keysym);
    case SDL_TEXTINPUT:
      if (typedShortcut_) return false;
      desktop_.Post(qynui::KeyEvent{.key = std::string_view(event.text.text) == " " ? Key::kSpace : Key::kCharacter,
                                    .text = event.text.text});
      return true;
    case SDL_WINDOWEVENT: HandleWindowEvent(event.window); return false;
    case SDL_QUIT: desktop_.Quit(); return false;
    default: return false;
  }
}

bool SdlWindow::ForwardKey(const SDL_Keysym& key) {
  const qynui::Modifiers modifiers = ModifiersOf(key.mod);
  typedShortcut_ = modifiers.command || modifiers.option;
  if (const auto* named = std::ranges::find(kKeys, key.sym, &std::pair<SDL_Keycode, Key>::first);
      named != std::end(kKeys)) {
    desktop_.Post(qynui::KeyEvent{.key = named->second, .modifiers = modifiers});
    return true;
  }
  // Plain characters arrive as text.
  if (!typedShortcut_ || (key.sym & SDLK_SCANCODE_MASK) != 0) return false;
  desktop_.Post(qynui::KeyEvent{.character = static_cast<char32_t>(key.sym), .modifiers = modifiers});
  return true;
}

/// Of every key that a press names, plain characters and Space included; not of the modifiers themselves.
bool SdlWindow::ForwardKeyRelease(const SDL_Keysym& key) {
  qynui::KeyEvent release{.type = qynui::KeyEvent::Type::kRelease, .modifiers = ModifiersOf(key.mod)};
  if (const auto* named = std::ranges::find(kKeys, key.sym, &std::pair<SDL_Keycode, Key>::first);
      named != std::end(kKeys)) {
    release.key = named->second;
  } else if ((key.sym & SDLK_SCANCODE_MASK) == 0) {
    release.key = key.sym == SDLK_SPACE ? Key::kSpace : Key::kCharacter;
    release.character = static_cast<char32_t>(key.sym);
  } else {
    return false;
  }
  desktop_.Post(std::move(release));
  return true;
}

void SdlWindow::HandleWindowEvent(const SDL_WindowEvent& event) {
  if (event.event == SDL_WINDOWEVENT_SIZE_CHANGED)
    desktop_.UI_SetLocalRectF(KvRect::At({}, InUnits(event.data1, event.data2)));
  if (event.event == SDL_WINDOWEVENT_EXPOSED) desktop_.AddDamage(desktop_.UI_GetBounds());
  if (event.event == SDL_WINDOWEVENT_LEAVE && !desktop_.Captor())
    desktop_.Post(qynui::MouseEvent{Action::kMove, {-1, -1}});
}

KvPoint SdlWindow::InUnits(int x, int y) const { return {x / desktop_.GetScale(), y / desktop_.GetScale()}; }
