// The renderer for any arguments and any heights: depth rows far to near,
// screen columns left to right, each span down its column, with every wrap of
// the 16-bit arithmetic and of the one-byte column lines kept as it falls.
#pragma once

#include <cstdint>

void RenderLandscapeAnyHeights(const std::uint8_t* heightMap, std::uint8_t* frameBuffer,
                               std::int16_t cameraX, std::int16_t cameraY, std::int16_t altitude);
