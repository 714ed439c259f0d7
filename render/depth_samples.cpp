#include "render/depth_samples.h"

#include <algorithm>
#include <cstring>

#include "driver/globals.h"

namespace {

void Store8(std::uint8_t* p, std::uint8_t value) {
  const std::uint64_t eight = value * 0x0101010101010101ull;
  std::memcpy(p, &eight, sizeof eight);
}

}  // namespace

void SampleDepthRows(const LineTables& tables, std::int16_t cameraX, std::int16_t cameraY,
                     DepthSamples& samples) {
  const SamplePattern& pattern = Pattern();
  std::uint8_t highest = 0;
  std::uint8_t topRow = kNoLine;
  for (std::int32_t depth = 0; depth < kDepthRows; ++depth) {
    const std::uint8_t* mapRow = HeightMap + MapRowOffset(depth, cameraY);
    const std::uint32_t firstCell = FirstMapX(depth, cameraX) >> 8;
    const std::uint8_t* line = tables.line[depth];
    const std::uint16_t* firstColumn = pattern.firstColumn[depth];
    const std::uint32_t cells = pattern.cellCount[depth];
    std::uint8_t* colour = samples.colour[depth];
    std::uint8_t* lines = samples.cellLine[depth];
    std::uint8_t depthTop = kNoLine;
    for (std::uint32_t cell = 0; cell < cells; ++cell) {
      const std::uint8_t height = mapRow[(firstCell + cell) & 0xFFu];
      highest = std::max(highest, height);
      depthTop = std::min(depthTop, line[height]);
      lines[cell] = line[height];
      Store8(&colour[firstColumn[cell]], static_cast<std::uint8_t>(height >> 2));
    }
    if (depth > 0) topRow = std::min(topRow, depthTop);
  }
  samples.highest = highest;
  samples.topRow = topRow;
}
