// The window in text mode: once the program has left graphics (at its end,
// with the credit line), the window shows the PC's text screen, 4:3 and
// letterboxed like the picture, until a key is pressed, the window is closed
// or a few seconds pass.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>

#include "frontend/window/text_screen_view.h"
#include "pc/screen.h"

namespace host {

inline constexpr std::uint64_t kLingerNs = 5'000'000'000;

class WindowTextScreen {
 public:
  // Shows `screen`'s text page in `window`, through `renderer` when there is
  // one (else the window surface). Draws only when the page or the window's
  // size changed, unless `redraw` (the window's contents were lost).
  void Show(SDL_Window* window, SDL_Renderer* renderer, const pc::Screen& screen, bool redraw);
  // The renderer is going: its texture with it (before the renderer).
  void Forget();

  // Shows the text screen until a key is pressed, the window is closed or
  // `untilNs` (monotonic) comes. `poll` runs about every 50 ms, to end the
  // run on a signal.
  void Linger(SDL_Window* window, SDL_Renderer* renderer, const pc::Screen& screen,
              std::uint64_t untilNs, const std::function<void()>& poll);

 private:
  TextScreenView view_;
  SDL_Texture* texture_ = nullptr;
  int textureW_ = 0;
  int textureH_ = 0;
};

}  // namespace host
