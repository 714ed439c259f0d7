// Nearest-neighbour upscaling of the 320 x 200 screen to an aspect-correct
// size. Mode 13h pixels are 5:6 (a 4:3 picture of 320 x 200), so a picture
// that is 4:3 scales rows by 6/5 of the factor for columns. Rows are repeated
// by a pattern that repeats every five source rows.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "pc/video.h"

namespace host::capture {

struct ScalePattern {
  std::uint32_t columns;              // each source pixel becomes this many
  std::array<std::uint32_t, 5> rows;  // copies of source rows 5k, 5k+1, ... 5k+4
  constexpr std::uint32_t width() const { return pc::kScreenWidth * columns; }
  constexpr std::uint32_t height() const {
    return pc::kScreenHeight / 5 * (rows[0] + rows[1] + rows[2] + rows[3] + rows[4]);
  }
};

// 1600 x 1200: 5 x 6, exact.
inline constexpr ScalePattern kScale5x6{5, {6, 6, 6, 6, 6}};
// 640 x 480: 2 x 2.4, rows 2, 3, 2, 3, 2.
inline constexpr ScalePattern kScale2x24{2, {2, 3, 2, 3, 2}};
// 1280 x 960: 4 x 4.8, rows 4, 6, 4, 6, 4, so that every source row starts on
// an even row and covers whole 4:2:0 chroma rows.
inline constexpr ScalePattern kScale4x48{4, {4, 6, 4, 6, 4}};

// Writes the output rows into `destination`, `rowBytes` apart: `widen(y, row)`
// draws source row y once, and its repeats are copies of that row.
template <typename Widen>
void UpscaleRows(const ScalePattern& scale, std::size_t rowBytes, std::uint8_t* destination,
                 Widen widen) {
  for (std::uint32_t y = 0; y < pc::kScreenHeight; ++y) {
    std::uint8_t* const first = destination;
    widen(y, first);
    destination += rowBytes;
    for (std::uint32_t r = 1; r < scale.rows[y % 5]; ++r, destination += rowBytes) {
      std::memcpy(destination, first, rowBytes);
    }
  }
}

// Upscales 8-bit pixels (indices) into `destination`, scale.width() *
// scale.height() bytes.
inline void UpscaleIndexed(const std::uint8_t* source, const ScalePattern& scale,
                           std::uint8_t* destination) {
  UpscaleRows(scale, scale.width(), destination, [&](std::uint32_t y, std::uint8_t* out) {
    const std::uint8_t* row = source + static_cast<std::size_t>(y) * pc::kScreenWidth;
    for (std::uint32_t x = 0; x < pc::kScreenWidth; ++x) {
      std::memset(out + x * scale.columns, row[x], scale.columns);
    }
  });
}

}  // namespace host::capture
