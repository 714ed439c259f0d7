// The title logo: 320 x 44 palette indices, row-major, values 64-127 with 64 as
// its background, built into the program.
#pragma once

#include <cstdint>

inline constexpr std::uint32_t kLogoWidth = 320;
inline constexpr std::uint32_t kLogoHeight = 44;
inline constexpr std::uint32_t kLogoBytes = kLogoWidth * kLogoHeight;  // 14,080

extern const std::uint8_t LogoImage[kLogoBytes];
