/*
 * Steps the shared state in place, then scales the value just stored.
 */
#include "terrain/random.h"

std::uint16_t RandomBelow(std::uint16_t range) {
  randomSeed = NextRandomState(randomSeed);
  return ScaledRandom(randomSeed, range);
}
