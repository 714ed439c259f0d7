// The terrain line of every height at every depth, for one altitude, and the
// range of heights for which the renderer's frontier fill is exact.
#pragma once

#include <cstdint>

#include "render/depth_row.h"

struct LineTables {
  std::int16_t altitude = 0;
  // For depths 1-50: the line row of each height, with the bottom row stored
  // as kNoLine (see the renderer). Meaningless for heights above safeHeight.
  std::uint8_t line[kDepthRows][256];
  // Every height 0..safeHeight puts its line inside the screen (rows 0-199) at
  // every depth, and on the bottom row at depth 0. -1 when even height 0 does
  // not.
  std::int16_t safeHeight = -1;
};

// The tables of `altitude`, rebuilt only when the altitude changes.
const LineTables& LineTablesFor(std::int16_t altitude);
