// The landscape, each pixel written once.
//
// For a column, let L(d) be the line row of depth d. When every line lies on
// the screen and depth 0's line is the bottom row (which the line tables check
// per altitude, depth and height), the far-to-near fill comes down to this: depth d
// paints the rows from F(d) = min(L(1), ..., L(d + 1)) down to F(d - 1) - 1,
// with F(-1) = 200, and the column is painted from F(49) down. A line on the
// bottom row is taken as 200, which gives row 199 the colour of row 198 and
// leaves a column unpainted when all its lines are on the bottom row, as the
// straightforward fill does. Other arguments and heights take the general
// path.
#include "render/landscape.h"

#include "driver/globals.h"
#include "render/depth_samples.h"
#include "render/landscape_general.h"
#include "render/line_marks.h"
#include "render/line_tables.h"
#include "render/visible_lines.h"

std::uint32_t RenderLandscapeInto(const std::uint8_t* heightMap, std::uint8_t* frameBuffer,
                                  std::int16_t cameraX, std::int16_t cameraY,
                                  std::int16_t altitude) {
  DepthSamples& samples = programState.render.depthSamples;
  const LineTables& tables = LineTablesFor(altitude);
  const bool visibleLines = VisibleLinesUsed();
  SampleDepthRows(heightMap, tables, cameraX, cameraY, !visibleLines, samples);
  if (!samples.exact) {
    RenderLandscapeAnyHeights(heightMap, frameBuffer, cameraX, cameraY, altitude);
    return 0;
  }
  // Both paint from the highest line down.
  if (samples.topRow < kNoLine) {
    if (visibleLines) {
      PaintVisibleLines(samples, frameBuffer);
    } else {
      PaintFromLines(samples, frameBuffer);
    }
  }
  return samples.topRow;
}

void RenderLandscape(std::int16_t cameraX, std::int16_t cameraY, std::int16_t altitude) {
  programState.render.firstRowRendered =
      RenderLandscapeInto(HeightMap, FrameBuffer, cameraX, cameraY, altitude);
}

std::uint32_t FirstRowRendered() {
  return programState.render.firstRowRendered;
}
