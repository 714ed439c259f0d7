// Which of a depth's sampled cells lies under each screen column, 16 columns
// at a time: the cells under columns 16j to 16j + 15 are consecutive from
// `firstCell[j]`, so one load of 16 of a depth's cell values and one byte
// shuffle by `lanes[j]` put each column's cell in its lane. Column 0 is never
// painted: it takes the first cell. For the shuffles on x86 only, whose
// table the compiler works out.
#pragma once

#include <cstdint>

#include "render/sample_pattern.h"

inline constexpr std::uint32_t kColumnChunks = kScreenWidth / 16;

struct ColumnCells {
  std::uint8_t firstCell[kDepthRows][kColumnChunks];
  // Each column's cell, less firstCell.
  alignas(32) std::uint8_t lanes[kDepthRows][kColumnChunks][16];
};

constexpr ColumnCells MakeColumnCells() {
  ColumnCells table{};
  const SamplePattern& pattern = Pattern();
  for (std::int32_t depth = 0; depth < kDepthRows; ++depth) {
    const std::uint16_t* firstColumn = pattern.firstColumn[depth];
    std::uint32_t cell = 0;
    for (std::uint32_t chunk = 0; chunk < kColumnChunks; ++chunk) {
      while (firstColumn[cell + 1] <= chunk * 16) ++cell;
      table.firstCell[depth][chunk] = static_cast<std::uint8_t>(cell);
      std::uint32_t under = cell;
      for (std::uint32_t lane = 0; lane < 16; ++lane) {
        while (firstColumn[under + 1] <= chunk * 16 + lane) ++under;
        table.lanes[depth][chunk][lane] = static_cast<std::uint8_t>(under - cell);
      }
    }
  }
  return table;
}

inline constexpr ColumnCells kColumnCells = MakeColumnCells();
