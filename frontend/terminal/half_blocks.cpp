/*
 * Reduces the picture to one or two colours per terminal cell by majority vote. Bounds first cuts
 * the screen's columns and lines into ranges, then Majority picks the winning colour of each box
 * where a column range meets a line range. Half-block cells take two boxes stacked, flat cells
 * take one. Pens, when given, replace the two winners only after the vote.
 */
#include "frontend/terminal/half_blocks.h"

#include <algorithm>
#include <vector>

namespace host::term {
namespace {

// Splits `source` pixels into `parts` ranges of at least one pixel each.
std::vector<std::uint32_t> Bounds(std::uint32_t source, std::uint32_t parts) {
  std::vector<std::uint32_t> bounds(parts + 1u);
  for (std::uint32_t i = 0; i <= parts; ++i) {
    // Each bound is worked out from the start, so rounding does not pile up: 320 over 3 parts
    // gives 0, 106, 213, 320.
    bounds[i] = static_cast<std::uint32_t>(static_cast<std::uint64_t>(i) * source / parts);
  }
  for (std::uint32_t i = 0; i < parts; ++i) {
    bounds[i] = std::min(bounds[i], source - 1u);
    bounds[i + 1u] = std::max(bounds[i + 1u], bounds[i] + 1u);
  }
  return bounds;
}

// The colour that covers most of the box; the first seen among equals.
class Majority {
 public:
  std::uint32_t Of(Pixels pixels, const ColorTable& colors, std::uint32_t x0, std::uint32_t x1,
                   std::uint32_t y0, std::uint32_t y1) {
    // A member cleared for each box, so its storage is reused from cell to cell.
    seen_.clear();
    for (std::uint32_t y = y0; y < y1; ++y) {
      const std::uint8_t* row = pixels.data() + static_cast<std::size_t>(y) * pc::kScreenWidth;
      for (std::uint32_t x = x0; x < x1; ++x) {
        // Votes are counted by colour, not index, so palette entries of the same colour pool their
        // pixels.
        const std::uint32_t color = colors[row[x]];
        auto it = std::find_if(seen_.begin(), seen_.end(),
                               [color](const Count& c) { return c.color == color; });
        if (it == seen_.end()) {
          seen_.push_back({color, 1});
        } else {
          ++it->count;
        }
      }
    }
    const Count* best = &seen_.front();
    for (const Count& c : seen_) {
      if (c.count > best->count) best = &c;
    }
    return best->color;
  }

 private:
  struct Count {
    std::uint32_t color;
    std::uint32_t count;
  };
  std::vector<Count> seen_;
};

}  // namespace

void HalfBlockCells(Pixels pixels, const ColorTable& colors, PenPairs* pens, CellGrid& grid) {
  const CellRect& place = grid.place;
  // An empty place would make Bounds divide by zero.
  if (place.cols == 0 || place.rows == 0) return;
  const std::vector<std::uint32_t> xs = Bounds(pc::kScreenWidth, place.cols);
  const std::vector<std::uint32_t> ys = Bounds(pc::kScreenHeight, place.rows * 2u);
  Majority majority;
  for (std::uint32_t row = 0; row < place.rows; ++row) {
    for (std::uint32_t col = 0; col < place.cols; ++col) {
      Cell& cell = grid.At(col, row);
      cell.symbol = kUpperHalf;
      cell.fg = majority.Of(pixels, colors, xs[col], xs[col + 1u], ys[2u * row], ys[2u * row + 1u]);
      cell.bg =
          majority.Of(pixels, colors, xs[col], xs[col + 1u], ys[2u * row + 1u], ys[2u * row + 2u]);
      if (pens != nullptr) {
        const PenPairs::Pair pair = pens->For(cell.fg, cell.bg, ((row + col) & 1u) != 0);
        cell.fg = pair.top;
        cell.bg = pair.bottom;
      }
    }
  }
}

void FlatCells(Pixels pixels, const ColorTable& colors, CellGrid& grid) {
  const CellRect& place = grid.place;
  if (place.cols == 0 || place.rows == 0) return;
  const std::vector<std::uint32_t> xs = Bounds(pc::kScreenWidth, place.cols);
  const std::vector<std::uint32_t> ys = Bounds(pc::kScreenHeight, place.rows);
  Majority majority;
  for (std::uint32_t row = 0; row < place.rows; ++row) {
    for (std::uint32_t col = 0; col < place.cols; ++col) {
      const std::uint32_t color =
          majority.Of(pixels, colors, xs[col], xs[col + 1u], ys[row], ys[row + 1u]);
      // Both halves get the same colour, so the half block looks like a plain cell.
      grid.At(col, row) = {kUpperHalf, color, color};
    }
  }
}

}  // namespace host::term
