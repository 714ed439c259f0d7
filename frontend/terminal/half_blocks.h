// Cells straight from the palette indices, with no symbol matching: each half
// block (or whole cell, for plain blocks) takes the colour that covers most of
// its share of the 320 x 200 picture, so every colour sent is one of the
// frame's palette colours (or, with fewer colours, the pens chosen for it).
#pragma once

#include <cstdint>
#include <span>

#include "frontend/terminal/cell_colors.h"
#include "frontend/terminal/cell_grid.h"
#include "pc/video.h"

namespace host::term {

using Pixels = std::span<const std::uint8_t, pc::kScreenBytes>;

// Fills `grid` (whose place gives its size) with upper half blocks. `colors`
// are the palette's 0xRRGGBB; `pens`, where the terminal has fewer colours,
// turns each cell's two colours into pens.
void HalfBlockCells(Pixels pixels, const ColorTable& colors, PenPairs* pens, CellGrid& grid);
// Fills `grid` with flat cells, one colour each.
void FlatCells(Pixels pixels, const ColorTable& colors, CellGrid& grid);

}  // namespace host::term
