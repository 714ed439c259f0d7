// Which of a depth's sampled cells lies under each screen column, 32 columns
// at a time: the cells under columns 32j to 32j + 31 are consecutive from
// `firstCell[j]`, and there are at most 16 of them (a cell spans at least 4
// columns), so one load of 16 of a depth's cell values and one byte shuffle
// by `lanes[j]`, in each 16-column half, put each column's cell in its lane.
// Column 0 is never painted: it takes the first cell. For the shuffles on
// x86 only, whose table the compiler works out.
#pragma once

#include <cstdint>

#include "render/sample_pattern.h"

inline constexpr std::uint32_t kColumnBlocks = kScreenWidth / 32;

struct ColumnCells {
  std::uint8_t firstCell[kDepthRows][kColumnBlocks];
  // Each column's cell, less firstCell.
  alignas(32) std::uint8_t lanes[kDepthRows][kColumnBlocks][32];
};

constexpr ColumnCells MakeColumnCells() {
  ColumnCells table{};
  const SamplePattern& pattern = Pattern();
  for (std::int32_t depth = 0; depth < kDepthRows; ++depth) {
    const std::uint16_t* firstColumn = pattern.firstColumn[depth];
    std::uint32_t cell = 0;
    for (std::uint32_t block = 0; block < kColumnBlocks; ++block) {
      while (firstColumn[cell + 1] <= block * 32) ++cell;
      table.firstCell[depth][block] = static_cast<std::uint8_t>(cell);
      std::uint32_t under = cell;
      for (std::uint32_t lane = 0; lane < 32; ++lane) {
        while (firstColumn[under + 1] <= block * 32 + lane) ++under;
        if (under - cell >= 16) throw "a block's cells do not fit one load";
        table.lanes[depth][block][lane] = static_cast<std::uint8_t>(under - cell);
      }
    }
  }
  return table;
}

inline constexpr ColumnCells kColumnCells = MakeColumnCells();
