// Copies a strip of 16 picture columns, held column-major, into the row-major
// FrameBuffer, but only the pixels at or below each column's top row; the
// others keep their value.
#pragma once

#include <cstdint>

// `strip` holds column j at j * kStripStride, rows 0-199 and readable up to
// row 207. `top` holds the first row to copy of each of the 16 columns (200
// or more: none). `frameColumn` is the FrameBuffer at the strip's first
// column of row 0.
inline constexpr std::uint32_t kStripColumns = 16;
inline constexpr std::uint32_t kStripStride = 256;
void CopyStripBelowTop(const std::uint8_t* strip, const std::uint8_t* top,
                       std::uint8_t* frameColumn);
