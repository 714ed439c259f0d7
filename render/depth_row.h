// The values of one depth row of the landscape, in the renderer's 16-bit
// arithmetic. Depth 0 is the camera's own map row, depth 50 the farthest.
#pragma once

#include <cstdint>

inline constexpr std::int32_t kFarthestDepth = 50;
inline constexpr std::int32_t kDepthRows = kFarthestDepth + 1;
inline constexpr std::uint32_t kScreenWidth = 320;
inline constexpr std::int16_t kBottomRow = 199;
inline constexpr std::uint32_t kScreenRows = static_cast<std::uint32_t>(kBottomRow) + 1;
inline constexpr std::uint8_t kNoLine = 200;  // one past the bottom row: no line drawn yet

// The low 16 bits of a value, as a signed 16-bit integer.
constexpr std::int16_t Low16(std::uint32_t v) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(v & 0xFFFFu));
}
constexpr std::uint32_t Bits(std::int32_t v) {
  return static_cast<std::uint32_t>(v);
}

// The screen row at which height 0 lands, before clipping.
constexpr std::int16_t GroundRow(std::int32_t depth, std::int16_t altitude) {
  const std::int32_t doubledAltitude = Low16(Bits(altitude) * 2u);
  return Low16(Bits(199 - depth) + ((25600u / Bits(depth + 1)) >> 8) +
               Bits(doubledAltitude / (depth + 1)));
}
// 8.8 factor applied to heights: 256 at depth 0, 128 at depth 50.
constexpr std::uint16_t HeightScale(std::int32_t depth) {
  return static_cast<std::uint16_t>(256u - (Bits(depth) * 256u) / 100u);
}
// Step of the 8.8 sample position from one screen column to the next.
constexpr std::uint16_t MapXStep(std::int32_t depth) {
  return static_cast<std::uint16_t>((Bits(depth) * 256u + 10240u) / 320u);
}
// The 8.8 sample position of screen column 1.
constexpr std::uint16_t FirstMapX(std::int32_t depth, std::int16_t cameraX) {
  return static_cast<std::uint16_t>(Bits(cameraX) * 256u - Bits(depth) * 128u - 5120u);
}
// Byte offset of the sampled map row; the row sum keeps 16 bits and wraps at
// 200 rows as a mathematical modulo, so any camera row lands in 0-199.
constexpr std::uint32_t MapRowOffset(std::int32_t depth, std::int16_t cameraY) {
  std::int32_t mapRow = Low16(Bits(depth) + Bits(cameraY)) % 200;
  if (mapRow < 0) mapRow += 200;
  return Bits(mapRow) * kScreenWidth;
}
// The terrain line of a cell of `cellHeight` at this depth, clipped to the
// bottom row; it may lie above the screen, even below row -32768 wrapped.
constexpr std::int16_t LineRow(std::int16_t groundRow, std::uint16_t heightScale,
                               std::uint8_t cellHeight) {
  const auto lift = static_cast<std::uint16_t>((std::uint32_t{cellHeight} * heightScale) >> 8);
  const std::int16_t lineRow = Low16(Bits(groundRow) - lift);
  return lineRow > kBottomRow ? kBottomRow : lineRow;
}
