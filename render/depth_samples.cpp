#include "render/depth_samples.h"

#include <algorithm>
#include <cstring>

namespace {

using Bytes = std::uint8_t __attribute__((vector_size(16)));

struct Splats {
  std::uint64_t colour[256];  // the colour of each height, eight times
  Splats() {
    for (std::uint32_t h = 0; h < 256; ++h) colour[h] = (h >> 2) * 0x0101010101010101ull;
  }
};

Bytes Load(const std::uint8_t* p) {
  Bytes v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

}  // namespace

void SampleDepthRows(const std::uint8_t* heightMap, const LineTables& tables, std::int16_t cameraX,
                     std::int16_t cameraY, DepthSamples& samples) {
  static const Splats splats;
  const SamplePattern& pattern = Pattern();
  for (std::int32_t depth = 0; depth < kDepthRows; ++depth) {
    const std::uint8_t* mapRow = heightMap + MapRowOffset(depth, cameraY);
    const std::uint32_t firstCell = FirstMapX(depth, cameraX) >> 8;
    const std::uint8_t* line = tables.line[depth];
    const std::uint16_t* firstColumn = pattern.firstColumn[depth];
    const std::uint32_t cells = pattern.cellCount[depth];
    std::uint8_t* colour = samples.colour[depth];
    std::uint8_t* lines = samples.cellLine[depth];
    // The sampled map columns wrap from 255 to 0.
    const std::uint32_t unwrapped = std::min(cells, 256 - firstCell);
    const auto sample = [&](const std::uint8_t* heights, std::uint32_t first, std::uint32_t end) {
      for (std::uint32_t cell = first; cell < end; ++cell) {
        const std::uint8_t height = heights[cell - first];
        lines[cell] = line[height];
        std::memcpy(&colour[firstColumn[cell]], &splats.colour[height], 8);
      }
    };
    sample(mapRow + firstCell, 0, unwrapped);
    sample(mapRow, unwrapped, cells);
    const Bytes noLines = Bytes{} + kNoLine;
    std::memcpy(lines + cells, &noLines, sizeof noLines);
  }
  // kNoLine lies between every line row and kOffScreen.
  Bytes highest = Bytes{};
  Bytes top = Bytes{} + kNoLine;
  for (std::int32_t depth = 0; depth < kDepthRows; ++depth) {
    for (std::uint32_t i = 0; i < pattern.cellCount[depth]; i += 16) {
      const Bytes lines = Load(samples.cellLine[depth] + i);
      highest = highest > lines ? highest : lines;
      if (depth > 0) top = top < lines ? top : lines;
    }
  }
  std::uint8_t highestLine = 0;
  std::uint8_t topRow = kNoLine;
  for (std::uint32_t i = 0; i < 16; ++i) {
    highestLine = highestLine > highest[i] ? highestLine : highest[i];
    topRow = topRow < top[i] ? topRow : top[i];
  }
  samples.exact = highestLine != kOffScreen;
  samples.topRow = topRow;
}
