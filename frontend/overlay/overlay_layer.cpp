/*
 * Works out colour and alpha for each pixel by drawing the same view over a black and a white
 * picture and comparing the two. Draw first clears what the last call left in the layer, then
 * draws twice, solves the pixels inside the drawn areas and paints both pictures plain again.
 * Between calls, black_ and white_ are therefore uniform, and drawn_ names the parts of the layer
 * that may hold something.
 */
#include "frontend/overlay/overlay_layer.h"

#include <algorithm>

namespace overlay {

Canvas OverlayLayer::CanvasOf(std::vector<std::uint32_t>& pixels) {
  return {pixels.data(), width_, height_, pitchBytes()};
}

void OverlayLayer::Set(const std::vector<Rect>& rects, std::vector<std::uint32_t>& pixels,
                       std::uint32_t value) {
  const Canvas canvas = CanvasOf(pixels);
  for (const Rect& r : rects) Fill(canvas, r, value);
}

std::vector<Rect> OverlayLayer::Draw(const OverlayView& view, std::span<const HelpLine> help,
                                     int width, int height) {
  // A negative size would become a huge one in the conversion to size_t below.
  width = std::max(width, 0);
  height = std::max(height, 0);
  std::vector<Rect> changed;
  if (width != width_ || height != height_) {
    width_ = width;
    height_ = height;
    const auto size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    layer_.assign(size, 0);
    black_.assign(size, 0xFF000000u);
    white_.assign(size, 0xFFFFFFFFu);
    // The old areas belong to the old size and might lie outside the new buffers; the layer has
    // just been zeroed anyway.
    drawn_.clear();
    changed.push_back({0, 0, width, height});
  }
  // Must come before drawn_ is replaced, or the last view would stay in the layer.
  Set(drawn_, layer_, 0);
  changed.insert(changed.end(), drawn_.begin(), drawn_.end());
  drawn_ = DrawOverlay(view, help, CanvasOf(black_));
  DrawOverlay(view, help, CanvasOf(white_));
  for (const Rect& r : drawn_) {
    for (int y = r.y; y < r.y + r.h; ++y) {
      const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
      for (int x = r.x; x < r.x + r.w; ++x) {
        const std::size_t i = row + static_cast<std::size_t>(x);
        const std::uint32_t b = black_[i];
        const std::uint32_t w = white_[i];
        // How much of the picture shows through, from the green channel.
        const std::uint32_t through =
            ((w >> 8) & 0xFFu) - std::min((w >> 8) & 0xFFu, (b >> 8) & 0xFFu);
        // A black backdrop of weight 176 leaves green at 0 over black and 79 over white, so alpha
        // is 255 - 79 = 176.
        const std::uint32_t alpha = 255u - through;
        // Nothing was mixed in here, and the division below needs an alpha above 0.
        if (alpha == 0) {
          layer_[i] = 0;
          continue;
        }
        const auto unmix = [&](std::uint32_t shift) {
          const std::uint32_t c = (b >> shift) & 0xFFu;
          // Over black a channel holds colour times alpha, so dividing by alpha restores the
          // colour, rounded to nearest: 120 at alpha 128 gives 239. The limit of 255 keeps a
          // rounding excess out of the neighbouring channel.
          return std::min<std::uint32_t>(255u, (c * 255u + alpha / 2u) / alpha) << shift;
        };
        layer_[i] = (alpha << 24) | unmix(16) | unmix(8) | unmix(0);
      }
    }
  }
  // The next call relies on both pictures being plain, and only these areas were touched.
  Set(drawn_, black_, 0xFF000000u);
  Set(drawn_, white_, 0xFFFFFFFFu);
  changed.insert(changed.end(), drawn_.begin(), drawn_.end());
  return changed;
}

}  // namespace overlay
