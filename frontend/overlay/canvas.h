// Drawing on a 32-bit XRGB picture (0xFFRRGGBB) of any size: translucent
// shading, filled boxes and outlines, text in the 8 x 16 font at a whole
// multiple of its size, and a round dot. Everything is clipped to the canvas.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace overlay {

struct Rect {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
  bool operator==(const Rect&) const = default;
};

// (256 - w) p + w q, per channel, for w out of 256.
inline std::uint32_t Mix(std::uint32_t p, std::uint32_t q, std::uint32_t w) {
  const std::uint32_t v = 256 - w;
  const std::uint32_t rb = (((p & 0xFF00FFu) * v + (q & 0xFF00FFu) * w) >> 8) & 0xFF00FFu;
  const std::uint32_t g = (((p & 0x00FF00u) * v + (q & 0x00FF00u) * w) >> 8) & 0x00FF00u;
  return 0xFF000000u | rb | g;
}

struct Canvas {
  std::uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  std::size_t pitchBytes = 0;

  std::uint32_t* Row(int y) const {
    return reinterpret_cast<std::uint32_t*>(reinterpret_cast<std::uint8_t*>(pixels) +
                                            static_cast<std::size_t>(y) * pitchBytes);
  }
};

// `r` cut to the canvas; empty (w or h 0) when nothing of it is inside.
Rect Clip(const Canvas& canvas, Rect r);
// Mixes `colour` into the pixels of `r` with weight `alpha` out of 256.
void Shade(const Canvas& canvas, Rect r, std::uint32_t colour, std::uint32_t alpha);
void Fill(const Canvas& canvas, Rect r, std::uint32_t colour);
// An outline `thickness` pixels wide just inside `r`.
void Outline(const Canvas& canvas, Rect r, int thickness, std::uint32_t colour);
// Code page 437 text from (x, y), each font pixel `scale` x `scale`, ink only
// (the background shows through). Returns the width drawn.
int DrawText(const Canvas& canvas, int x, int y, int scale, std::string_view cp437,
             std::uint32_t colour);
inline int TextWidth(std::string_view cp437, int scale) {
  return static_cast<int>(cp437.size()) * 8 * scale;
}
// A disc centred in `box` (its diameter the smaller side), its edge smoothed
// over one pixel.
void DrawDot(const Canvas& canvas, Rect box, std::uint32_t colour);

}  // namespace overlay
