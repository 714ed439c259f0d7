// The height-map generator: recursive midpoint displacement over rectangles of
// a height map, in place. A cell holding 0 counts as not yet set.
#pragma once

#include <cstdint>

// Processes the rectangle from (x1, y1) to (x2, y2) of the driver's
// HeightMap, both corners included, and recursively its four quarters.
void SubdivideTerrain(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);
// The same on the caller's 320 x 200 map; corners within it.
void SubdivideTerrainIn(std::uint8_t* heightMap, std::int16_t x1, std::int16_t y1, std::int16_t x2,
                        std::int16_t y2);
// One height from the neighbours' `sum`, raised by 1..amplitude and divided by
// `divisor`, wrapped into 0-159. Draws exactly one random number.
std::uint8_t DisplaceHeight(std::int16_t sum, std::int16_t amplitude, std::int16_t divisor);
