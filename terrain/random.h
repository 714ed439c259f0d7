// The pseudo-random source: a linear congruential generator with a 32-bit state
// that starts at 0 in every run and is never seeded.
#pragma once

#include <cstdint>

#include "driver/globals.h"

inline std::uint32_t& randomSeed = programState.randomSeed;

// One step of the state; unsigned, so it wraps modulo 2^32.
constexpr std::uint32_t NextRandomState(std::uint32_t state) {
  return state * 134775813u + 1u;
}
// A stepped state scaled to `range`: floor(state * range / 2^32).
constexpr std::uint16_t ScaledRandom(std::uint32_t state, std::uint16_t range) {
  return static_cast<std::uint16_t>((static_cast<std::uint64_t>(state) * range) >> 32);
}

// Steps the state, then scales it: floor(state * range / 2^32). Always below
// `range` when range >= 1, and 0 when range is 0; every call steps once.
std::uint16_t RandomBelow(std::uint16_t range);
