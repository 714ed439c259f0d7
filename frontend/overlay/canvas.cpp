/*
 * Draws shapes and text straight into the 32-bit pixels of a canvas. Shade, Fill and DrawDot clip
 * their rectangle before they touch a row, and Outline and DrawText paint only through Fill, so
 * callers may pass shapes that lie partly or wholly outside.
 */
#include "frontend/overlay/canvas.h"

#include <algorithm>
#include <cmath>

#include "frontend/overlay/font.h"

namespace overlay {
// Negative sizes count as empty. On a canvas 10 wide, x = -5 with w = 20 spans -5 to 15 and is cut
// to x = 0, w = 10.
Rect Clip(const Canvas& canvas, Rect r) {
  const int x0 = std::max(r.x, 0);
  const int y0 = std::max(r.y, 0);
  const int x1 = std::min(r.x + std::max(r.w, 0), canvas.width);
  const int y1 = std::min(r.y + std::max(r.h, 0), canvas.height);
  if (x1 <= x0 || y1 <= y0) return {x0, y0, 0, 0};
  return {x0, y0, x1 - x0, y1 - y0};
}

void Shade(const Canvas& canvas, Rect r, std::uint32_t colour, std::uint32_t alpha) {
  r = Clip(canvas, r);
  alpha = std::min<std::uint32_t>(alpha, 256);
  for (int y = r.y; y < r.y + r.h; ++y) {
    std::uint32_t* row = canvas.Row(y);
    for (int x = r.x; x < r.x + r.w; ++x) row[x] = Mix(row[x], colour, alpha);
  }
}

void Fill(const Canvas& canvas, Rect r, std::uint32_t colour) {
  r = Clip(canvas, r);
  for (int y = r.y; y < r.y + r.h; ++y) std::fill_n(canvas.Row(y) + r.x, r.w, colour);
}

void Outline(const Canvas& canvas, Rect r, int thickness, std::uint32_t colour) {
  // At most half the shorter side, so opposite bars do not overlap: a 10 by 6 box with thickness 5
  // gets 3.
  const int t = std::max(1, std::min({thickness, r.w / 2, r.h / 2}));
  Fill(canvas, {r.x, r.y, r.w, t}, colour);
  Fill(canvas, {r.x, r.y + r.h - t, r.w, t}, colour);
  Fill(canvas, {r.x, r.y + t, t, r.h - 2 * t}, colour);
  Fill(canvas, {r.x + r.w - t, r.y + t, t, r.h - 2 * t}, colour);
}

int DrawText(const Canvas& canvas, int x, int y, int scale, std::string_view cp437,
             std::uint32_t colour) {
  scale = std::max(scale, 1);
  int pen = x;
  for (const char c : cp437) {
    // A plain char may be signed; the cast keeps codes from 80h up from turning negative.
    const auto glyph = Glyph(static_cast<std::uint8_t>(c));
    for (int gy = 0; gy < kGlyphHeight; ++gy) {
      const std::uint8_t bits = glyph[static_cast<std::size_t>(gy)];
      if (bits == 0) continue;
      for (int gx = 0; gx < kGlyphWidth; ++gx) {
        if ((bits & (0x80u >> gx)) == 0) continue;
        Fill(canvas, {pen + gx * scale, y + gy * scale, scale, scale}, colour);
      }
    }
    pen += kGlyphWidth * scale;
  }
  // The advance in pixels, counted in full even where the text was clipped.
  return pen - x;
}

void DrawDot(const Canvas& canvas, Rect box, std::uint32_t colour) {
  const double radius = std::min(box.w, box.h) / 2.0;
  // The centre comes from the unclipped box, so a dot cut by the edge keeps its shape.
  const double cx = box.x + box.w / 2.0;
  const double cy = box.y + box.h / 2.0;
  const Rect r = Clip(canvas, box);
  for (int y = r.y; y < r.y + r.h; ++y) {
    std::uint32_t* row = canvas.Row(y);
    for (int x = r.x; x < r.x + r.w; ++x) {
      const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
      // Coverage falls from 1 to 0 across one pixel at the rim, which smooths it: a pixel centre
      // exactly on the radius gets 0.5, an alpha of 128.
      const double cover = std::clamp(radius - d + 0.5, 0.0, 1.0);
      if (cover > 0.0) row[x] = Mix(row[x], colour, static_cast<std::uint32_t>(cover * 256.0));
    }
  }
}

}  // namespace overlay
