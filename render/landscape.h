// The landscape renderer: draws a height map into a frame buffer as seen from
// map column `cameraX`, map row `cameraY` and height `altitude`, looking
// towards increasing map rows. 51 depth rows are drawn far to near as vertical
// spans of flat colour, in 16-bit integer arithmetic.
#pragma once

#include <cstdint>

// The program's entry point: the driver's HeightMap into its FrameBuffer.
void RenderLandscape(std::int16_t cameraX, std::int16_t cameraY, std::int16_t altitude);
// The same on the caller's buffers: `heightMap` (64,000 bytes) is only read,
// and only pixels of screen columns 1-319 of `frameBuffer` (64,000 bytes) are
// written. Keeps nothing between calls.
// Returns the first row it may have written (200 when it wrote nothing): the
// rows above it are as they were.
std::uint32_t RenderLandscapeInto(const std::uint8_t* heightMap, std::uint8_t* frameBuffer,
                                  std::int16_t cameraX, std::int16_t cameraY,
                                  std::int16_t altitude);
// The first row that the last RenderLandscape may have written, as above; 0
// before the first.
std::uint32_t FirstRowRendered();
