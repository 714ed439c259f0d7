// Linear colour ramps in the VGA DAC.
#pragma once

#include <cstdint>

// Loads DAC entries `first`..`last` with a ramp from (r1, g1, b1) towards
// (r2, g2, b2) in 8.8 fixed point. Writes nothing when first > last.
void SetPaletteRamp(std::uint8_t r1, std::uint8_t g1, std::uint8_t b1, std::uint8_t r2,
                    std::uint8_t g2, std::uint8_t b2, std::uint8_t first, std::uint8_t last);
