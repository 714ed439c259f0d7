/*
 * Fits the picture in whole cells by integer arithmetic, trying full width first and falling back
 * to full height when that is too tall.
 */
#include "frontend/terminal/terminal_layout.h"

#include <algorithm>

namespace host::term {

CellRect FitFourThree(const TerminalSize& size, bool spareLastRow) {
  const std::uint64_t cols = size.cols;
  const std::uint64_t rows = spareLastRow && size.rows > 1 ? size.rows - 1u : size.rows;
  if (cols == 0 || rows == 0) return {};
  const bool known = size.cellWidth != 0 && size.cellHeight != 0;
  const std::uint64_t cellW = known ? size.cellWidth : 1u;
  const std::uint64_t cellH = known ? size.cellHeight : 2u;
  // Width limited: cols * cellW wide, three quarters of that high.
  std::uint64_t w = cols;
  // Half the divisor is added to round to nearest: 80 by 24 with unknown cells gives 244 / 8 = 30
  // rows, too many, so 24 rows and 193 / 3 = 64 columns.
  std::uint64_t h = (cols * cellW * 3u + 2u * cellH) / (4u * cellH);
  if (h > rows) {
    h = rows;
    w = std::min(cols, (rows * cellH * 4u + (3u * cellW) / 2u) / (3u * cellW));
  }
  // A single column rounds to 7 / 8 = 0 rows.
  w = std::max<std::uint64_t>(w, 1u);
  h = std::max<std::uint64_t>(h, 1u);
  CellRect rect;
  rect.cols = static_cast<std::uint32_t>(w);
  rect.rows = static_cast<std::uint32_t>(h);
  rect.col = static_cast<std::uint32_t>((cols - w) / 2u);
  rect.row = static_cast<std::uint32_t>((rows - h) / 2u);
  return rect;
}

}  // namespace host::term
