/*
 * Draws the picture with the crt filter into a CPU buffer and uploads only the redrawn rows to a
 * streaming texture of the same size. Texture, size and buffer are replaced together, because the
 * buffer has to hold the picture the texture already shows.
 */
#include "frontend/window/crt_texture.h"

namespace host {

SDL_Texture* CrtTexture::Update(SDL_Renderer* renderer, capture::FrameScaler& scaler,
                                const std::uint8_t* indices, const pc::Palette8& palette,
                                capture::Size size) {
  if (size.w <= 0 || size.h <= 0) return nullptr;
  scaler.Configure(size, capture::Filter::kCrt);
  if (texture_ == nullptr || size != size_) {
    Forget();
    texture_ = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                 size.w, size.h);
    if (texture_ == nullptr) return nullptr;
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
    size_ = size;
    pixels_.assign(static_cast<std::size_t>(size.w) * static_cast<std::size_t>(size.h), 0);
    // The new texture and the zeroed buffer hold no picture yet, so the next Draw has to cover
    // every row.
    scaler.Invalidate();
  }
  const std::size_t pitch = static_cast<std::size_t>(size.w) * 4u;
  for (const capture::RowRun& run : scaler.Draw(indices, palette, pixels_.data(), pitch)) {
    // run.end is exclusive: a run from 10 to 14 uploads four rows.
    const SDL_Rect rows{0, run.first, size.w, run.end - run.first};
    SDL_UpdateTexture(
        texture_, &rows,
        pixels_.data() + static_cast<std::size_t>(run.first) * static_cast<std::size_t>(size.w),
        static_cast<int>(pitch));
  }
  return texture_;
}

void CrtTexture::Forget() {
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  texture_ = nullptr;
  size_ = {};
}

}  // namespace host
