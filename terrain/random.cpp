#include "terrain/random.h"

std::uint16_t RandomBelow(std::uint16_t range) {
  randomSeed = randomSeed * 134775813u + 1u;  // unsigned, so it wraps modulo 2^32
  const std::uint64_t scaled = static_cast<std::uint64_t>(randomSeed) * range;
  return static_cast<std::uint16_t>(scaled >> 32);
}
