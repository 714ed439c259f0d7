// The landscape renderer: draws the driver's HeightMap into its FrameBuffer as
// seen from map column `cameraX`, map row `cameraY` and height `altitude`,
// looking towards increasing map rows. 51 depth rows are drawn far to near as
// vertical spans of flat colour, in 16-bit integer arithmetic.
#pragma once

#include <cstdint>

void RenderLandscape(std::int16_t cameraX, std::int16_t cameraY, std::int16_t altitude);
