// The terrain line of every height at every depth, for one altitude, as the
// renderer's frontier fill takes it.
#pragma once

#include <cstdint>

#include "render/depth_row.h"

// The line of a height whose line lies above the screen, or at depth 0 off the
// bottom row: the frontier fill is not exact for a map cell of that height
// sampled at that depth.
inline constexpr std::uint8_t kOffScreen = 255;

struct LineTables {
  std::int16_t altitude = 0;
  // For each depth, the line row of each height, with the bottom row stored
  // as kNoLine (see the renderer), or kOffScreen.
  std::uint8_t line[kDepthRows][256];
  // GroundRow of each depth at this altitude.
  std::int16_t groundRow[kDepthRows];
};

// The lines of `count` heights at `depth`, each as `line` of `tables` gives
// it, computed 16 at a time, or 32 when `wide` (where the processor has
// AVX2): `lines` takes `count` rounded up to 16 bytes (those past `count` are
// of no use), and `heights` is read as far.
void CellLines(const std::uint8_t* heights, std::uint32_t count, std::int32_t depth,
               const LineTables& tables, std::uint8_t* lines, bool wide);

// The tables of `altitude`, rebuilt only when the altitude changes.
const LineTables& LineTablesFor(std::int16_t altitude);
