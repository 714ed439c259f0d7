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

constexpr void FillSamplePattern(SamplePattern& pattern) {
  for (std::int32_t depth = 0; depth < kDepthRows; ++depth) {
    // The position relative to the whole map column of screen column 1.
    std::uint32_t position = FirstMapX(depth, 0) & 0xFFu;
    const std::uint32_t step = MapXStep(depth);
    std::uint32_t cells = 0;
    for (std::uint32_t i = 1; i < kScreenWidth; ++i, position += step) {
      if ((position >> 8) == cells)
        pattern.firstColumn[depth][cells++] = static_cast<std::uint16_t>(i);
    }
    pattern.cellCount[depth] = static_cast<std::uint8_t>(cells);
    pattern.firstColumn[depth][cells] = kScreenWidth;
  }
}

// The renderer's tables depend on constants alone. The executable has the
// compiler work them out, into read-only data that a run maps from its file
// rather than computes; the page, whose every byte is downloaded, fills them
// at their first use instead (each defined so beside its Fill function).
#ifdef __EMSCRIPTEN__
#define VORLUND_TABLES_AT_FIRST_USE 1
#endif

template <typename Table, void (*Fill)(Table&)>
const Table& FilledAtFirstUse() {
  static Table table;
  static bool filled = false;
  if (!filled) {
    Fill(table);
    filled = true;
  }
  return table;
}

#ifdef VORLUND_TABLES_AT_FIRST_USE
inline const SamplePattern& Pattern() {
  return FilledAtFirstUse<SamplePattern, FillSamplePattern>();
}
#else
inline constexpr SamplePattern kSamplePattern = [] {
  SamplePattern pattern{};
  FillSamplePattern(pattern);
  return pattern;
}();

constexpr const SamplePattern& Pattern() {
  return kSamplePattern;
}
#endif
