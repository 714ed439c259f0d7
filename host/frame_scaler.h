// Turns the 320 x 200 palette indices and the 256 DAC colours into a 32-bit
// XRGB picture of any size (0xFFRRGGBB, which is SDL's RGB888 and ARGB8888),
// scaling each axis on its own:
//  - nearest: every output pixel takes the source pixel under its centre;
//  - linear: every output pixel blends the two nearest source pixels;
//  - sharp: nearest neighbour to the largest integer multiple, then linear to
//    the final size, so that only the rows and columns at the seams between
//    source pixels are blended and every source row keeps the same height.
// Work per frame is one palette look-up per output pixel of each distinct
// source row; rows that repeat are copied.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/view_geometry.h"
#include "pc/dac.h"

namespace host {

// One output pixel along an axis: source pixels `a` and `b`, and the weight of
// `b` out of 256 (0: `a` alone).
struct AxisTap {
  std::uint16_t a = 0;
  std::uint16_t b = 0;
  std::uint16_t weight = 0;
  bool operator==(const AxisTap&) const = default;
};

// The taps of `outputLength` pixels drawn from `sourceLength`, pre-scaled by
// `prescale` first (sharp); `filter` nearest ignores `prescale`.
std::vector<AxisTap> AxisTaps(int sourceLength, int outputLength, int prescale, Filter filter);

class FrameScaler {
 public:
  // Prepares for output of `size` with `filter`; cheap when nothing changed.
  void Configure(Size size, Filter filter);
  Size size() const { return size_; }
  // Draws the picture into `out`, whose rows are `pitchBytes` apart.
  void Draw(const std::uint8_t* indices, const pc::Palette8& palette, std::uint32_t* out,
            std::size_t pitchBytes);

 private:
  const std::uint32_t* Row(int sourceRow, int slot);

  Size size_{};
  Filter filter_ = Filter::kSharp;
  bool configured_ = false;
  std::vector<AxisTap> columns_;
  std::vector<AxisTap> rows_;
  bool columnsPlain_ = true;      // no column blends
  std::size_t columnFactor_ = 0;  // columns are each source pixel this many times, or 0
  const std::uint8_t* indices_ = nullptr;
  std::uint32_t colours_[256] = {};
  std::vector<std::uint32_t> rowCache_[2];
  int cachedRow_[2] = {-1, -1};
  std::vector<std::uint32_t> blended_;
};

}  // namespace host
