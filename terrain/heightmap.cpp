#include "terrain/heightmap.h"

#include "driver/globals.h"
#include "terrain/random.h"

namespace {

constexpr std::uint32_t kMapWidth = 320;

std::uint16_t U16(std::int16_t v) {
  return static_cast<std::uint16_t>(v);
}
std::int16_t S16(std::uint32_t v) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(v & 0xFFFFu));
}

// The height DisplaceHeight makes of the random number `r`.
std::uint8_t Displaced(std::int16_t sum, std::int16_t amplitude, std::int16_t divisor,
                       std::uint16_t r) {
  // The sum and the amplitude are added in 16 bits, then sign-extended.
  const std::int32_t t = S16(static_cast<std::uint32_t>(U16(sum)) + U16(amplitude));
  const std::int32_t v = t - static_cast<std::int32_t>(r);
  const std::int32_t q = v / static_cast<std::int32_t>(divisor);  // truncates towards zero
  const std::int32_t h = q % 160;                                 // takes the sign of q
  return static_cast<std::uint8_t>(static_cast<std::uint32_t>(h) & 0xFFu);
}

// Whether the rectangle is processed at all: one narrower and lower than two
// cells draws nothing and writes nothing.
bool Splits(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
  const auto spanX = static_cast<std::uint16_t>(U16(x2) - U16(x1));
  const auto spanY = static_cast<std::uint16_t>(U16(y2) - U16(y1));
  return spanX >= 2 || spanY >= 2;
}

// The generator over `heightMap` from the random state `state`, for a
// rectangle that Splits; returns the state it leaves. The state travels by
// value, not through the global, so that it stays in a register: every store
// to the map (a byte store may alias any object) would otherwise reload it.
// The quarters are tested before the calls, which so go only to rectangles
// with work in them (most quarters have none).
std::uint32_t Subdivide(std::uint8_t* heightMap, std::int16_t x1, std::int16_t y1, std::int16_t x2,
                        std::int16_t y2, std::uint32_t state) {
  const std::uint16_t left = U16(x1);
  const std::uint16_t top = U16(y1);
  const std::uint16_t right = U16(x2);
  const std::uint16_t bottom = U16(y2);
  const auto spanX = static_cast<std::uint16_t>(right - left);
  const auto spanY = static_cast<std::uint16_t>(bottom - top);
  const auto cell = [heightMap](std::uint16_t x, std::uint16_t y) -> std::uint8_t& {
    return heightMap[static_cast<std::uint32_t>(y) * kMapWidth + x];
  };

  const std::uint16_t tl = cell(left, top);
  const std::uint16_t bl = cell(left, bottom);
  const std::uint16_t tr = cell(right, top);
  const std::uint16_t br = cell(right, bottom);
  const auto mx = static_cast<std::uint16_t>(static_cast<std::uint16_t>(left + right) / 2u);
  const auto my = static_cast<std::uint16_t>(static_cast<std::uint16_t>(top + bottom) / 2u);
  const auto spans = static_cast<std::uint16_t>(spanX + spanY);
  const auto amplitude =
      S16(static_cast<std::uint16_t>(static_cast<std::uint16_t>(spans * 5u) / 3u));
  // DisplaceHeight on the local state: one draw.
  const auto displace = [&state, amplitude](std::int16_t sum, std::int16_t divisor) {
    state = NextRandomState(state);
    return Displaced(sum, amplitude, divisor, ScaledRandom(state, U16(amplitude)));
  };

  if (cell(mx, top) == 0) cell(mx, top) = displace(S16(tl + tr), 2);
  if (cell(left, my) == 0) cell(left, my) = displace(S16(tl + bl), 2);
  if (cell(right, my) == 0) cell(right, my) = displace(S16(tr + br), 2);
  if (cell(mx, bottom) == 0) cell(mx, bottom) = displace(S16(bl + br), 2);
  cell(mx, my) = displace(S16(tl + tr + bl + br), 4);

  const auto quarter = [heightMap, &state](std::int16_t qx1, std::int16_t qy1, std::int16_t qx2,
                                           std::int16_t qy2) {
    if (Splits(qx1, qy1, qx2, qy2)) state = Subdivide(heightMap, qx1, qy1, qx2, qy2, state);
  };
  quarter(x1, y1, S16(mx), S16(my));
  quarter(S16(mx), y1, x2, S16(my));
  quarter(x1, S16(my), S16(mx), y2);
  quarter(S16(mx), S16(my), x2, y2);
  return state;
}

}  // namespace

std::uint8_t DisplaceHeight(std::int16_t sum, std::int16_t amplitude, std::int16_t divisor) {
  const std::uint16_t r = RandomBelow(U16(amplitude));
  return Displaced(sum, amplitude, divisor, r);
}

void SubdivideTerrainIn(std::uint8_t* heightMap, std::int16_t x1, std::int16_t y1, std::int16_t x2,
                        std::int16_t y2) {
  if (Splits(x1, y1, x2, y2)) randomSeed = Subdivide(heightMap, x1, y1, x2, y2, randomSeed);
}

void SubdivideTerrain(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
  SubdivideTerrainIn(HeightMap, x1, y1, x2, y2);
}
