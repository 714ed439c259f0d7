/*
 * Counts frames until at least a second has passed, then turns them into the text that Draw paints
 * until the next one is ready.
 */
#include "frontend/overlay/rate_label.h"

#include <cmath>

namespace overlay {

void RateLabel::Count(std::uint64_t nowNs) {
  ++count_;
  // Zero stands for no frame counted yet.
  if (since_ == 0) since_ = nowNs;
  if (nowNs - since_ < 1'000'000'000u) return;
  // Divides by the time really passed, which may exceed a second: 61 frames in 1.02 s give 59.8.
  const double rate = static_cast<double>(count_) * 1e9 / static_cast<double>(nowNs - since_);
  // Tenths by hand: the same text whatever the C locale's decimal point.
  const auto tenths = static_cast<int>(std::lround(rate * 10));
  text_ = std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " fps";
  since_ = nowNs;
  count_ = 0;
}

Rect RateLabel::Draw(const Canvas& canvas) const {
  if (text_.empty()) return {};
  const int scale = canvas.height >= 600 ? 2 : 1;
  const int margin = 4 * scale;
  // "59.8 fps" at scale 1 takes 64 x 16 pixels, so the box is 72 x 24.
  const Rect box{margin, margin, TextWidth(text_, scale) + 2 * margin, 16 * scale + 2 * margin};
  Shade(canvas, box, 0xFF000000u, 160);
  DrawText(canvas, box.x + margin, box.y + margin, scale, text_, 0xFFFFFFFFu);
  return Clip(canvas, box);
}

}  // namespace overlay
