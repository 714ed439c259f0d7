/*
 * Draws the height map in perspective by walking depth rows from 50 down to 0 and, in each, screen
 * columns 1 to 319. columnLine carries each column's last terrain row from one depth to the next,
 * and a span is filled only where the nearer terrain reaches lower on the screen. Column 0 is left
 * untouched.
 */
#include "tests/support/reference_landscape.h"

namespace {

constexpr std::uint32_t kWidth = 320;
constexpr std::int32_t kFarthestDepth = 50;
constexpr std::int16_t kBottomRow = 199;
// One below the bottom row, so the farthest depth draws nothing and only sets the lines.
constexpr std::uint8_t kNoLine = 200;

// The low 16 bits of a value, as a signed 16-bit integer.
std::int16_t S16(std::uint32_t v) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(v & 0xFFFFu));
}
// Unsigned arithmetic wraps on overflow, where signed arithmetic would be undefined.
std::uint32_t U(std::int32_t v) {
  return static_cast<std::uint32_t>(v);
}

}  // namespace

void RenderLandscapeReference(const std::uint8_t* heightMap, std::uint8_t* frameBuffer,
                              std::int16_t cameraX, std::int16_t cameraY, std::int16_t altitude) {
  std::uint8_t columnLine[kWidth];
  for (std::uint32_t i = 1; i < kWidth; ++i) columnLine[i] = kNoLine;

  for (std::int32_t depth = kFarthestDepth; depth >= 0; --depth) {
    const std::int32_t doubledAltitude = S16(U(altitude) * 2u);
    // At altitude 100, depth 50 gives 149 + 1 + 3 = 153 and depth 0 gives 199 + 100 + 200 = 499,
    // which is clamped after the lift.
    const std::int16_t groundRow =
        S16(U(199 - depth) + ((25600u / U(depth + 1)) >> 8) + U(doubledAltitude / (depth + 1)));
    // Map columns in 8.8 fixed point, starting depth / 2 + 20 cells left of the camera. The 16-bit
    // value wraps, so only map columns 0 to 255 are read.
    auto mapX = static_cast<std::uint16_t>(U(cameraX) * 256u - U(depth) * 128u - 5120u);
    // Spreads depth + 40 cells over 320 columns: 32, an eighth of a cell, at depth 0 and 72 at
    // depth 50.
    const auto mapXStep = static_cast<std::uint16_t>((U(depth) * 256u + 10240u) / 320u);
    // Heights shrink with distance, from 256 (full) at depth 0 to 128 (half) at depth 50.
    const auto heightScale = static_cast<std::uint16_t>(256u - (U(depth) * 256u) / 100u);
    // The map row wraps at 200; any 16-bit row sum lands in 0-199.
    std::int32_t mapRow = S16(U(depth) + U(cameraY)) % 200;
    if (mapRow < 0) mapRow += 200;
    const std::uint32_t mapRowOffset = U(mapRow) * kWidth;

    for (std::uint32_t i = 1; i < kWidth; ++i) {
      const std::uint16_t cellHeight = heightMap[mapRowOffset + (mapX >> 8)];
      const auto lift =
          static_cast<std::uint16_t>((static_cast<std::uint32_t>(cellHeight) * heightScale) >> 8);
      std::int16_t lineRow = S16(U(groundRow) - lift);
      if (lineRow > kBottomRow) lineRow = kBottomRow;
      if (static_cast<std::int16_t>(columnLine[i]) < lineRow) {
        const auto colour = static_cast<std::uint8_t>(cellHeight >> 2);
        for (std::int32_t row = columnLine[i]; row <= lineRow; ++row) {
          frameBuffer[U(row) * kWidth + i] = colour;
        }
      }
      mapX = static_cast<std::uint16_t>(mapX + mapXStep);
      columnLine[i] = static_cast<std::uint8_t>(U(lineRow) & 0xFFu);
    }
  }
}
