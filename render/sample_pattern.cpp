/*
 * Works out, on the first call only, the columns where each depth row moves on to its next map
 * cell.
 */
#include "render/sample_pattern.h"

namespace {

SamplePattern Make() {
  SamplePattern pattern{};
  for (std::int32_t depth = 0; depth < kDepthRows; ++depth) {
    // The position relative to the whole map column of screen column 1.
    std::uint32_t position = FirstMapX(depth, 0) & 0xFFu;
    const std::uint32_t step = MapXStep(depth);
    std::uint32_t cells = 0;
    for (std::uint32_t i = 1; i < kScreenWidth; ++i, position += step) {
      // Steps under 256 skip no cell: from 0 by 64, column 1 opens cell 0 and column 5, at 256,
      // cell 1.
      if ((position >> 8) == cells)
        pattern.firstColumn[depth][cells++] = static_cast<std::uint16_t>(i);
    }
    pattern.cellCount[depth] = static_cast<std::uint8_t>(cells);
    pattern.firstColumn[depth][cells] = kScreenWidth;
  }
  return pattern;
}

}  // namespace

const SamplePattern& Pattern() {
  static const SamplePattern pattern = Make();
  return pattern;
}
