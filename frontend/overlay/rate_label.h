// The frame rate at the top left, as --show-fps draws it: counted over each
// second of presented frames and drawn on a shaded box.
#pragma once

#include <cstdint>
#include <string>

#include "frontend/overlay/canvas.h"

namespace overlay {

class RateLabel {
 public:
  // One more frame presented at `nowNs`; the text changes once a second.
  void Count(std::uint64_t nowNs);
  // Draws the label (once a second has passed) and returns where, clipped;
  // an empty rectangle before that.
  Rect Draw(const Canvas& canvas) const;

 private:
  std::uint64_t since_ = 0;
  std::uint32_t count_ = 0;
  std::string text_;
};

}  // namespace overlay
