// A short, stable fingerprint of a picture: FNV-1a, 32 bits, over its bytes.
// The browser build shows it for graphics memory, and tests compute the same
// over captured frames, so the two can be compared frame by frame.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace host {

inline constexpr std::uint32_t kFnvOffsetBasis = 2'166'136'261u;
inline constexpr std::uint32_t kFnvPrime = 16'777'619u;

std::uint32_t Fnv1a32(const std::uint8_t* data, std::size_t size);
// Eight lowercase hex digits and a terminating NUL.
std::array<char, 9> DigestHex(std::uint32_t digest);

}  // namespace host
