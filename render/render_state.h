// What the renderer keeps from one frame to the next: the line tables of the
// last altitude, the depth rows it samples, the grids it paints from (all
// zero between frames) and the first row it painted last. Part of the program's state
// (driver/globals.h), so that a restart gives the renderer what a fresh load does.
#pragma once

#include <cstdint>

#include "render/depth_samples.h"
#include "render/line_marks.h"
#include "render/line_tables.h"
#include "render/visible_lines.h"

struct RenderState {
  LineTables lineTables{};
  bool lineTablesBuilt = false;
  DepthSamples depthSamples{};
  alignas(64) std::int16_t marks[kNoLine + 1][kMarkPitch]{};
  std::uint32_t firstRowRendered = 0;  // of the last frame (landscape.h)
  alignas(64) std::uint8_t visibleGrid[kVisibleGridRows][kVisibleBlockColumns]{};
};
