// The pseudo-random source: a linear congruential generator with a 32-bit state
// that starts at 0 in every run and is never seeded.
#pragma once

#include <cstdint>

#include "driver/globals.h"

inline std::uint32_t& randomSeed = programState.randomSeed;

// Steps the state, then scales it: floor(state * range / 2^32). Always below
// `range` when range >= 1, and 0 when range is 0; every call steps once.
std::uint16_t RandomBelow(std::uint16_t range);
