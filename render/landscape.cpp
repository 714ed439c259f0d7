// The landscape, painted near to far so that each pixel is written once.
//
// For a column, let L(d) be the line row of depth d. When every line lies on
// the screen and depth 0's line is the bottom row (which the line tables check
// per altitude and height), the far-to-near fill comes down to this: depth d
// paints the rows from F(d) = min(L(1), ..., L(d + 1)) down to F(d - 1) - 1,
// with F(-1) = 200, and the column is painted from F(49) down. A line on the
// bottom row is taken as 200, which gives row 199 the colour of row 198 and
// leaves a column unpainted when all its lines are on the bottom row, as the
// straightforward fill does. Other arguments and heights take the general
// path.
//
// The work goes depth row by depth row across the screen, near to far (the
// lines and colours of each run of columns that share a map cell, and the
// frontiers F), then strip by strip of 16 columns: each column into a small
// column-major scratch, and a blocked transpose into the FrameBuffer's rows.
#include "render/landscape.h"

#include <algorithm>
#include <cstring>

#include "driver/globals.h"
#include "render/column_transpose.h"
#include "render/depth_row.h"
#include "render/landscape_general.h"
#include "render/line_tables.h"
#include "render/sample_pattern.h"

namespace {

using Bytes16 = std::uint8_t __attribute__((vector_size(16)));

// A depth row's values per screen column; runs are stored 8 bytes at a time,
// so each row has room past column 319.
constexpr std::uint32_t kPitch = kScreenWidth + 16;

std::uint8_t colourOf[kDepthRows][kPitch];  // depths 0-49
// Row d + 1 holds F(d), for d = -1 (all kNoLine) to 49.
std::uint8_t frontier[kDepthRows + 1][kPitch];
std::uint8_t lineOfDepth[kPitch];
alignas(16) std::uint8_t strip[kStripColumns * kStripStride];

void Store8(std::uint8_t* p, std::uint8_t value) {
  const std::uint64_t eight = value * 0x0101010101010101ull;
  std::memcpy(p, &eight, sizeof eight);
}

void Store16(std::uint8_t* p, Bytes16 v) {
  std::memcpy(p, &v, sizeof v);
}

// Samples the map cells of every depth row, near to far, into colourOf and
// the frontiers; returns the greatest height sampled.
std::uint8_t SampleDepthRows(const LineTables& tables, std::int16_t cameraX, std::int16_t cameraY) {
  const SamplePattern& pattern = Pattern();
  std::memset(frontier[0], kNoLine, kScreenWidth);
  std::uint8_t highest = 0;
  for (std::int32_t depth = 0; depth < kDepthRows; ++depth) {
    const std::uint8_t* mapRow = HeightMap + MapRowOffset(depth, cameraY);
    const std::uint32_t firstCell = FirstMapX(depth, cameraX) >> 8;
    const std::uint8_t* line = tables.line[depth];
    const std::uint16_t* firstColumn = pattern.firstColumn[depth];
    std::uint8_t* colour = colourOf[depth];
    for (std::uint32_t cell = 0; cell < pattern.cellCount[depth]; ++cell) {
      const std::uint8_t height = mapRow[(firstCell + cell) & 0xFFu];
      highest = std::max(highest, height);
      Store8(&lineOfDepth[firstColumn[cell]], line[height]);
      Store8(&colour[firstColumn[cell]], static_cast<std::uint8_t>(height >> 2));
    }
    if (depth == 0) continue;
    lineOfDepth[0] = kNoLine;  // screen column 0 is never painted
    std::uint8_t* front = frontier[depth];
    const std::uint8_t* nearer = frontier[depth - 1];
    for (std::uint32_t i = 0; i < kScreenWidth; ++i) front[i] = std::min(nearer[i], lineOfDepth[i]);
  }
  return highest;
}

struct Splats {
  Bytes16 colour[64];
  Splats() {
    for (std::uint32_t c = 0; c < 64; ++c) colour[c] = Bytes16{} + static_cast<std::uint8_t>(c);
  }
};

// Far to near, each depth's rows of a column: 16 bytes are stored from its
// first row, and more while the rows go on; whatever lands below the depth's
// last row is painted over by nearer depths (or lies in the scratch's rows
// past 199).
void FillColumn(std::uint32_t i, std::uint8_t* column) {
  static const Splats splats;
  std::uint32_t first = frontier[kFarthestDepth][i];
#pragma GCC unroll 50
  for (std::int32_t depth = kFarthestDepth - 1; depth >= 0; --depth) {
    const std::uint32_t end = frontier[depth][i];
    const Bytes16 colour = splats.colour[colourOf[depth][i]];
    Store16(column + first, colour);
    for (std::uint32_t row = first + 16; row < end; row += 16) Store16(column + row, colour);
    first = end;
  }
}

}  // namespace

void RenderLandscape(std::int16_t cameraX, std::int16_t cameraY, std::int16_t altitude) {
  const LineTables& tables = LineTablesFor(altitude);
  if (SampleDepthRows(tables, cameraX, cameraY) > tables.safeHeight) {
    RenderLandscapeAnyHeights(cameraX, cameraY, altitude);
    return;
  }
  const std::uint8_t* top = frontier[kFarthestDepth];
  for (std::uint32_t x0 = 0; x0 < kScreenWidth; x0 += kStripColumns) {
    for (std::uint32_t j = 0; j < kStripColumns; ++j) {
      if (top[x0 + j] < kNoLine) FillColumn(x0 + j, strip + j * kStripStride);
    }
    CopyStripBelowTop(strip, top + x0, FrameBuffer + x0);
  }
}
