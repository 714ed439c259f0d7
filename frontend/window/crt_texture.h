// The crt filter on the accelerated path: the GPU's own scaling has no scan
// lines, so the scaler draws the picture at its final size on the CPU, as on
// the software path, into a buffer that keeps the last picture; only the rows
// that changed go to the texture, which the renderer copies one to one.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "frontend/capture/frame_scaler.h"
#include "frontend/capture/view_geometry.h"
#include "pc/dac.h"

namespace host {

class CrtTexture {
 public:
  // The picture at `size` with the crt filter, drawn with `scaler`; nullptr
  // when the texture cannot be made.
  SDL_Texture* Update(SDL_Renderer* renderer, capture::FrameScaler& scaler,
                      const std::uint8_t* indices, const pc::Palette8& palette, capture::Size size);
  // The renderer is going: its texture with it (before the renderer).
  void Forget();

 private:
  SDL_Texture* texture_ = nullptr;
  capture::Size size_{};
  std::vector<std::uint32_t> pixels_;
};

}  // namespace host
