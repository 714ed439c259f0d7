// Which screen columns sample which map cell, depth by depth. Across a depth
// row the 8.8 sample position starts at a fraction that depends on the depth
// alone (the camera column is a whole number) and steps by less than one map
// column, so the screen columns 1-319 fall into runs of 4 to 8 columns that
// share one cell, the same runs wherever the camera stands.
#pragma once

#include <cstdint>

#include "render/depth_row.h"

inline constexpr std::uint32_t kMaxCellsPerDepth = 92;

struct SamplePattern {
  // The number of map cells a depth row samples, consecutive from its first.
  std::uint8_t cellCount[kDepthRows];
  // The first screen column (1-319) of each of those cells, and 320 after the
  // last one, so that cell c covers the columns firstColumn[c] up to
  // firstColumn[c + 1] - 1.
  std::uint16_t firstColumn[kDepthRows][kMaxCellsPerDepth + 1];
};

const SamplePattern& Pattern();
