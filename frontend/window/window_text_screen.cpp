/*
 * Shows the PC's text screen in the window and holds it there for a while. Show fits a 4:3 picture
 * to the current output, has view_ draw the page at that size, and copies it out through the
 * renderer or, without one, the window surface. Linger draws once, then waits for a key, a close
 * or the deadline, calling Show again when the window's contents are lost.
 */
#include "frontend/window/window_text_screen.h"

#include <algorithm>
#include <cstring>

#include "frontend/capture/view_geometry.h"
#include "frontend/platform/host_clock.h"

namespace host {
void WindowTextScreen::Show(SDL_Window* window, SDL_Renderer* renderer, const pc::Screen& screen,
                            bool redraw) {
  if (window == nullptr) return;
  int w = 0;
  int h = 0;
  if (renderer != nullptr) {
    if (SDL_GetRendererOutputSize(renderer, &w, &h) != 0) return;
  } else {
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (surface == nullptr) return;
    w = surface->w;
    h = surface->h;
  }
  const capture::Rect picture = PictureRect({w, h}, capture::Aspect::kFourThree);
  if (picture.w <= 0 || picture.h <= 0) return;
  if (redraw) view_.Invalidate();
  // Update comes first so that the view is brought up to date even when redraw already forces the
  // drawing.
  if (!view_.Update(screen, {picture.w, picture.h}) && !redraw) return;
  const int pitch = static_cast<int>(view_.pitchBytes());
  if (renderer != nullptr) {
    // The texture is kept between calls and made anew just when the picture's size differs.
    if (texture_ == nullptr || textureW_ != picture.w || textureH_ != picture.h) {
      Forget();
      texture_ = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                   picture.w, picture.h);
      if (texture_ == nullptr) return;
      textureW_ = picture.w;
      textureH_ = picture.h;
    }
    SDL_UpdateTexture(texture_, nullptr, view_.pixels(), pitch);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    // Paints the bars beside the picture black; the copy below covers the picture alone.
    SDL_RenderClear(renderer);
    const SDL_Rect rect{picture.x, picture.y, picture.w, picture.h};
    SDL_RenderCopy(renderer, texture_, nullptr, &rect);
    SDL_RenderPresent(renderer);
    return;
  }
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (surface == nullptr) return;
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
  SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  // The picture's first byte in the surface: at x 160, y 0 with 4 bytes a pixel, it lies 640 bytes
  // in.
  auto* at = static_cast<std::uint8_t*>(surface->pixels) +
             static_cast<std::size_t>(picture.y) * static_cast<std::size_t>(surface->pitch) +
             static_cast<std::size_t>(picture.x) * surface->format->BytesPerPixel;
  // The surface may have another pixel format than the view, so the pixels are converted as they
  // are copied.
  SDL_ConvertPixels(picture.w, picture.h, SDL_PIXELFORMAT_ARGB8888, view_.pixels(), pitch,
                    surface->format->format, at, surface->pitch);
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  SDL_UpdateWindowSurface(window);
}

void WindowTextScreen::Forget() {
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  texture_ = nullptr;
  textureW_ = textureH_ = 0;
}

void WindowTextScreen::Linger(SDL_Window* window, SDL_Renderer* renderer, const pc::Screen& screen,
                              std::uint64_t untilNs, const std::function<void()>& poll) {
  Show(window, renderer, screen, true);
  for (;;) {
    poll();
    const std::uint64_t now = MonotonicNs();
    if (now >= untilNs) return;
    // Waits at most 50 ms, so that poll keeps running. The added 1 rounds a part of a millisecond
    // up: 7.5 ms left waits 8, and 0.3 ms waits 1 instead of spinning on 0.
    const auto waitMs =
        static_cast<int>(std::min<std::uint64_t>(50, (untilNs - now) / 1'000'000u + 1));
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, waitMs) == 0) continue;
    // Handles the event that ended the wait and then all others queued, before poll and the
    // deadline get their next turn.
    do {
      switch (event.type) {
        case SDL_QUIT:
          return;
        case SDL_KEYDOWN:
          // A key held since the flight repeats; only a new press counts.
          if (event.key.repeat == 0) return;
          break;
        case SDL_WINDOWEVENT:
          if (event.window.event == SDL_WINDOWEVENT_CLOSE) return;
          if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
              event.window.event == SDL_WINDOWEVENT_EXPOSED) {
            // Forces a full redraw, because the page itself has not changed and Show could
            // otherwise return early.
            Show(window, renderer, screen, true);
          }
          break;
        default:
          break;
      }
    } while (SDL_PollEvent(&event) != 0);
  }
}

}  // namespace host
