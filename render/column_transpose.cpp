#include "render/column_transpose.h"

#include <algorithm>
#include <cstring>

#include "render/depth_row.h"

namespace {

using Bytes16 = std::uint8_t __attribute__((vector_size(16)));

Bytes16 Load(const std::uint8_t* p) {
  Bytes16 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
void Store(std::uint8_t* p, Bytes16 v) {
  std::memcpy(p, &v, sizeof v);
}

Bytes16 InterleaveLow(Bytes16 a, Bytes16 b) {
  return __builtin_shufflevector(a, b, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
}
Bytes16 InterleaveHigh(Bytes16 a, Bytes16 b) {
  return __builtin_shufflevector(a, b, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15,
                                 31);
}

template <int kBit>
inline __attribute__((always_inline)) void InterleaveRowPairs(Bytes16 (&x)[16]) {
#pragma GCC unroll 16
  for (int i = 0; i < 16; ++i) {
    if ((i & kBit) != 0) continue;
    const Bytes16 low = InterleaveLow(x[i], x[i | kBit]);
    const Bytes16 high = InterleaveHigh(x[i], x[i | kBit]);
    x[i] = low;
    x[i | kBit] = high;
  }
}

// A 16 x 16 byte transpose in four rounds. The round on row bit b interleaves
// each row pair differing in that bit, which moves the top column bit into row
// bit b and shifts the column bits up; after bits 3, 2, 1 and 0 rows and
// columns have traded places.
inline __attribute__((always_inline)) void Transpose(Bytes16 (&x)[16]) {
  InterleaveRowPairs<8>(x);
  InterleaveRowPairs<4>(x);
  InterleaveRowPairs<2>(x);
  InterleaveRowPairs<1>(x);
}

constexpr std::uint32_t kRows = kBottomRow + 1;

}  // namespace

void CopyStripBelowTop(const std::uint8_t* strip, const std::uint8_t* top,
                       std::uint8_t* frameColumn) {
  const std::uint32_t firstRow = *std::min_element(top, top + kStripColumns);
  const std::uint32_t lowestTop = *std::max_element(top, top + kStripColumns);
  const Bytes16 stripTop = Load(top);
  for (std::uint32_t y0 = firstRow & ~15u; y0 < kRows; y0 += 16) {
    Bytes16 block[16];
    for (std::uint32_t j = 0; j < 16; ++j) block[j] = Load(strip + j * kStripStride + y0);
    Transpose(block);
    const std::uint32_t rows = std::min(16u, kRows - y0);
    for (std::uint32_t r = 0; r < rows; ++r) {
      const std::uint32_t y = y0 + r;
      std::uint8_t* out = frameColumn + y * kScreenWidth;
      if (y >= lowestTop) {
        Store(out, block[r]);
      } else {
        const Bytes16 row = Bytes16{} + static_cast<std::uint8_t>(y);
        const auto copy = reinterpret_cast<Bytes16>(stripTop <= row);
        Store(out, (block[r] & copy) | (Load(out) & ~copy));
      }
    }
  }
}
