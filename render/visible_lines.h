// Rows painted from the lines that can show.
//
// In a column, depth k's line can decide a pixel only if it lies above the
// lines of every nearer depth; those lines rise strictly from near to far. So
// each such line is written, as the colour of the span it opens, into a grid
// of one byte a pixel, at most once per row and column, and the rows are then
// painted by carrying the last colour met down each column.
#pragma once

#include <cstdint>

#include "render/depth_samples.h"
#include "render/landscape.h"

// The screen is painted in blocks of this many columns, from a grid of this
// many rows.
inline constexpr std::uint32_t kVisibleBlockColumns = 32;
inline constexpr std::uint32_t kVisibleGridRows = 232;

// Whether this way is taken: where the processor has AVX2, unless turned off
// (for tests, which take each way in turn); else PaintFromLines.
bool VisibleLinesUsed();
void UseVisibleLines(bool use);

// As PaintFromLines (line_marks.h), over `background` (see
// RenderLandscapeOver in landscape.h): a block's rows from `changedFrom` down
// to its highest line are copied from it, and the pixels that no line decides
// below are taken from it.
void PaintVisibleLines(const DepthSamples& samples, std::uint8_t* frameBuffer, Backdrop background,
                       std::uint32_t changedFrom);
