#include "vga/palette.h"

#include <array>
#include <cstddef>

#include "pc/machine.h"

namespace {

// Signed 32-bit division truncating towards zero, as C++ defines it; the
// operands here never reach the one overflowing case (INT32_MIN / -1).
std::int32_t Div(std::int32_t a, std::int32_t b) {
  return a / b;
}

}  // namespace

void SetPaletteRamp(std::uint8_t r1, std::uint8_t g1, std::uint8_t b1, std::uint8_t r2,
                    std::uint8_t g2, std::uint8_t b2, std::uint8_t first, std::uint8_t last) {
  const std::uint8_t start[3] = {r1, g1, b1};
  const std::uint8_t end[3] = {r2, g2, b2};
  std::int32_t accumulator[3];
  for (int c = 0; c < 3; ++c) accumulator[c] = static_cast<std::int32_t>(start[c]) * 256;
  const std::int32_t count = static_cast<std::int32_t>(last) - static_cast<std::int32_t>(first) + 1;
  if (first > last) return;
  std::int32_t step[3];
  for (int c = 0; c < 3; ++c) {
    // The numerator is the difference plus one, from -254 to 256.
    const std::int32_t spread =
        static_cast<std::int32_t>(end[c]) - static_cast<std::int32_t>(start[c]) + 1;
    step[c] = Div(spread * 256, count);
  }
  // Each entry is its index to 3C8h, then red, green and blue to 3C9h; the
  // writes go to the bus as one run.
  std::array<std::uint8_t, 256 * 3> rgb;
  std::size_t n = 0;
  for (unsigned i = first; i <= last; ++i) {
    for (int c = 0; c < 3; ++c) {
      rgb[n++] =
          static_cast<std::uint8_t>(static_cast<std::uint32_t>(Div(accumulator[c], 256)) & 0xFFu);
      accumulator[c] += step[c];
    }
  }
  pc::OutDacEntries(first, rgb.data(), static_cast<std::size_t>(count));
}
