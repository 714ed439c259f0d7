// Where the 4:3 picture goes in a terminal of a given size: as large as fits,
// centred, the rest left as a border.
#pragma once

#include <cstdint>

namespace host::term {

struct TerminalSize {
  std::uint32_t cols = 0;
  std::uint32_t rows = 0;
  // The size of a cell in pixels, where the terminal reports it (TIOCGWINSZ);
  // 0 when it does not, and a cell is then taken as twice as high as wide.
  std::uint32_t cellWidth = 0;
  std::uint32_t cellHeight = 0;
  bool operator==(const TerminalSize&) const = default;
};

// A rectangle of cells, 0-based.
struct CellRect {
  std::uint32_t col = 0;
  std::uint32_t row = 0;
  std::uint32_t cols = 0;
  std::uint32_t rows = 0;
  bool operator==(const CellRect&) const = default;
};

// The picture's cells. `spareLastRow` keeps the bottom row free (an image
// that reached it would scroll the screen). Empty when the terminal has no room.
CellRect FitFourThree(const TerminalSize& size, bool spareLastRow = false);

}  // namespace host::term
