#pragma once

#include <SDL.h>

#include <array>
#include <memory>

#include "folvane/ui/desktop.h"

/// The real window: it shows the desktop's pixels and forwards input. It sleeps until there is input or work.
class SdlWindow final : public qynui::InputSource {
 public:
  /// Throws `std::runtime_error` without a display.
  explicit SdlWindow(qynui::Desktop& desktop);
  ~SdlWindow() override;

  void Pump() override;
  bool AwaitInput(std::chrono::milliseconds limit) override;

 private:
  void Present();

  /// True when it was input.
  bool Forward(const SDL_Event& event);
  bool ForwardKey(const SDL_Keysym& key);
  bool ForwardKeyRelease(const SDL_Keysym& key);
  void HandleWindowEvent(const SDL_WindowEvent& event);
  /// Of a point in the window's pixels.
  KvPoint InUnits(int x, int y) const;

  qynui::Desktop& desktop_;
  SDL_Window* window_ = nullptr;
  std::array<SDL_Cursor*, 3> cursors_{};  ///< By `qynui::Cursor`.
  KvPoint pointer_;
  int clicks_ = 1;
  bool typedShortcut_ = false;  ///< Some systems also send the last key as text.
};
