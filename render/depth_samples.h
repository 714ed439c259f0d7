// The map cells that the depth rows sample, one read per cell for the whole
// run of screen columns that share it (see sample_pattern.h).
#pragma once

#include <cstdint>

#include "render/depth_row.h"
#include "render/line_tables.h"
#include "render/sample_pattern.h"

// Colours are stored 8 bytes at a time, so each row has room past column 319;
// the cell lines of a depth are followed by 16 of kNoLine.
inline constexpr std::uint32_t kColourPitch = kScreenWidth + 16;
inline constexpr std::uint32_t kCellLinePitch = 112;
static_assert(kCellLinePitch >= kMaxCellsPerDepth + 16 && kCellLinePitch % 16 == 0);

struct DepthSamples {
  // Each depth's colour at each screen column 1-319; depth 50's is unused.
  std::uint8_t colour[kDepthRows][kColourPitch];
  // The height of each cell of each depth, as sampled: in the map itself,
  // where that holds them in a row, or in `cellHeight`. Each may be read 15
  // bytes past its last cell.
  const std::uint8_t* heights[kDepthRows];
  std::uint8_t cellHeight[kDepthRows][kCellLinePitch];
  // The line (from the line tables) of each cell of each depth.
  std::uint8_t cellLine[kDepthRows][kCellLinePitch];
  bool exact;           // no line is kOffScreen
  std::uint8_t topRow;  // the highest line of depths 1-50
};

// How the colour rows are drawn from the heights: with byte shuffles where
// the processor has them (SSSE3), or cell by cell. Both give the same rows;
// the choice is the processor's, and tests take each in turn.
enum class ColourRows : std::uint8_t { kShuffled, kCellByCell };
ColourRows ColourRowsUsed();
void UseColourRows(ColourRows how);  // for tests; kShuffled only where there are shuffles

// Samples every depth row of `heightMap`, with its colour rows or without.
void SampleDepthRows(const std::uint8_t* heightMap, const LineTables& tables, std::int16_t cameraX,
                     std::int16_t cameraY, bool withColours, DepthSamples& samples);
