// A picture made of terminal cells: a symbol with a foreground and a
// background colour in each. Colours are 0xRRGGBB in truecolor and pen
// numbers (0-255) with 256 or 16 colours.
#pragma once

#include <cstdint>
#include <vector>

#include "frontend/terminal/terminal_layout.h"

namespace host::term {

inline constexpr char32_t kSpace = U' ';
inline constexpr char32_t kUpperHalf = U'\u2580';
inline constexpr char32_t kLowerHalf = U'\u2584';
inline constexpr char32_t kFullBlock = U'\u2588';

struct Cell {
  char32_t symbol = kSpace;
  std::uint32_t fg = 0;
  std::uint32_t bg = 0;
  bool operator==(const Cell&) const = default;
};

// The one form of a cell among those that look the same: whatever is made of
// a top and a bottom half (space, full block, either half block, or any symbol
// whose two colours are equal) becomes an upper half block, fg on top.
Cell Canonical(Cell cell);

struct CellGrid {
  CellRect place;           // where the cells are on the screen
  std::vector<Cell> cells;  // place.rows rows of place.cols cells

  void Reset(const CellRect& where) {
    place = where;
    cells.assign(static_cast<std::size_t>(where.cols) * where.rows, Cell{});
  }
  Cell& At(std::uint32_t col, std::uint32_t row) {
    return cells[static_cast<std::size_t>(row) * place.cols + col];
  }
  const Cell& At(std::uint32_t col, std::uint32_t row) const {
    return cells[static_cast<std::size_t>(row) * place.cols + col];
  }
};

}  // namespace host::term
