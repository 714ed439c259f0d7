// The landscape renderer: draws a height map into a frame buffer as seen from
// map column `cameraX`, map row `cameraY` and height `altitude`, looking
// towards increasing map rows. 51 depth rows are drawn far to near as vertical
// spans of flat colour, in 16-bit integer arithmetic.
#pragma once

#include <cstdint>

// The program's entry point: the driver's HeightMap into its FrameBuffer,
// over its Background (see RenderLandscapeOver).
void RenderLandscape(std::int16_t cameraX, std::int16_t cameraY, std::int16_t altitude);
// The same on the caller's buffers: `heightMap` (64,000 bytes) is only read,
// and only pixels of screen columns 1-319 of `frameBuffer` (64,000 bytes) are
// written, over what they hold. Keeps nothing between calls.
// Returns the first row it may have written (200 when it wrote nothing): the
// rows above it are as they were.
std::uint32_t RenderLandscapeInto(const std::uint8_t* heightMap, std::uint8_t* frameBuffer,
                                  std::int16_t cameraX, std::int16_t cameraY,
                                  std::int16_t altitude);
// What a landscape is painted over: 64,000 bytes of pixels, only read, of
// colour 0 throughout from row `clearFrom` on (200 where that is not known).
struct Backdrop {
  const std::uint8_t* pixels;
  std::uint32_t clearFrom;
};
// The same over `background` (whose pixels may be `frameBuffer`'s own),
// where `frameBuffer` holds the background in the rows above `changedFrom`
// and anything from there on (the last frame, say): afterwards it holds what
// RenderLandscapeInto gives on a copy of the background. That puts the
// background back as part of painting, in the rows that are painted anyway,
// and copies it only into those that are not.
// Returns the first row where the result may differ from the background.
std::uint32_t RenderLandscapeOver(const std::uint8_t* heightMap, std::uint8_t* frameBuffer,
                                  Backdrop background, std::uint32_t changedFrom,
                                  std::int16_t cameraX, std::int16_t cameraY,
                                  std::int16_t altitude);
// The first row from which the FrameBuffer may differ from the Background
// after the last RenderLandscape, as above; 0 before the first.
std::uint32_t FirstRowRendered();
