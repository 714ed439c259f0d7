// The on-screen messages as a layer of their own, for a front end that lays
// it over the picture elsewhere (an SDL renderer, on the GPU): ARGB pixels
// (0xAARRGGBB, straight alpha), transparent where nothing is drawn, such that
// blending the layer over any picture gives what DrawOverlay draws on that
// picture, within a step or two of a channel.
//
// The layer is found by drawing the view over black and over white: where
// DrawOverlay mixes colour c into picture p with weight a, black gives c * a
// and white 255 (1 - a) + c * a, which tells a and c apart.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "frontend/overlay/canvas.h"
#include "frontend/overlay/messages.h"
#include "frontend/overlay/overlay.h"

namespace overlay {

class OverlayLayer {
 public:
  // Draws `view` into a layer of `width` x `height` (all of it transparent
  // again on a change of size) and returns the areas that changed: those
  // drawn on now and those drawn on by the last call.
  std::vector<Rect> Draw(const OverlayView& view, std::span<const HelpLine> help, int width,
                         int height);
  const std::uint32_t* pixels() const { return layer_.data(); }
  int width() const { return width_; }
  int height() const { return height_; }
  std::size_t pitchBytes() const { return static_cast<std::size_t>(width_) * 4u; }

 private:
  Canvas CanvasOf(std::vector<std::uint32_t>& pixels);
  void Set(const std::vector<Rect>& rects, std::vector<std::uint32_t>& pixels, std::uint32_t value);

  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint32_t> layer_;
  std::vector<std::uint32_t> black_;  // all black but while a view is drawn
  std::vector<std::uint32_t> white_;
  std::vector<Rect> drawn_;
};

}  // namespace overlay
