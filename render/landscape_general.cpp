/*
 * Paints by overdraw: each depth fills its columns from the farther depth's line down to its own,
 * so columnLine is all that passes from one depth to the next.
 */
#include "render/landscape_general.h"

#include "render/depth_row.h"

void RenderLandscapeAnyHeights(const std::uint8_t* heightMap, std::uint8_t* frameBuffer,
                               std::int16_t cameraX, std::int16_t cameraY, std::int16_t altitude) {
  std::uint8_t columnLine[kScreenWidth];
  // No line lies below the bottom row, so the farthest depth opens no span from this start.
  for (std::uint32_t i = 1; i < kScreenWidth; ++i) columnLine[i] = kNoLine;
  for (std::int32_t depth = kFarthestDepth; depth >= 0; --depth) {
    const std::int16_t groundRow = GroundRow(depth, altitude);
    const std::uint16_t heightScale = HeightScale(depth);
    const std::uint16_t mapXStep = MapXStep(depth);
    const std::uint8_t* mapRow = heightMap + MapRowOffset(depth, cameraY);
    std::uint16_t mapX = FirstMapX(depth, cameraX);
    for (std::uint32_t i = 1; i < kScreenWidth; ++i) {
      const std::uint8_t cellHeight = mapRow[mapX >> 8];
      const std::int16_t lineRow = LineRow(groundRow, heightScale, cellHeight);
      // The stored line is an unsigned byte, so a line above the screen has
      // wrapped; the span runs only downwards from it, both ends included.
      if (columnLine[i] < lineRow) {
        for (std::int32_t row = columnLine[i]; row <= lineRow; ++row) {
          frameBuffer[Bits(row) * kScreenWidth + i] = static_cast<std::uint8_t>(cellHeight >> 2);
        }
      }
      // Row -6 is kept as 250, from which the next depth opens no span; row -100 as 156, from
      // which it may.
      columnLine[i] = static_cast<std::uint8_t>(Bits(lineRow) & 0xFFu);
      mapX = static_cast<std::uint16_t>(mapX + mapXStep);
    }
  }
}
