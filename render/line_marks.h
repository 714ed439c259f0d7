// Rows painted from a grid of marks: for each screen row and column, the
// nearest depth whose terrain line lies on that row there, with the colour of
// the span that line opens.
//
// With the renderer's frontier fill (see landscape.cpp), row r of a column
// gets the colour of depth k - 1, where k is the nearest depth from 1 on whose
// line lies on row r or above it; rows above every line keep their value. So
// depth k marks its line's row in every column of each cell it samples, and a
// running maximum of the marks down each column (nearer depths rank higher)
// finds for every row the line that decides its colour. The screen is done in
// blocks of columns, so that the marks of a block stay in the nearest cache.
#pragma once

#include <cstdint>

#include "render/depth_samples.h"

// The screen is painted in blocks of this many columns.
inline constexpr std::uint32_t kBlockColumns = 32;
// A row of the grid of marks: a block's columns and the 7 that a cell's 8
// lanes reach past it.
inline constexpr std::uint32_t kMarkPitch = kBlockColumns + 8;

// Writes rows samples.topRow-199 of the frame buffer, in every column that has
// a line on or above the row; the lines must be valid (see depth_samples.h).
void PaintFromLines(const DepthSamples& samples, std::uint8_t* frameBuffer);
