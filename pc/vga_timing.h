// Mode 13h timing of a VGA card, as seen through input status register 1.
//
// The card runs a 25.175 MHz dot clock with 800 dots per line and 449 lines per
// refresh: 359,200 dots, so 25,175,000 / 359,200 = 70.086 Hz, about 14.268 ms per
// refresh and 31.78 us per line. The BIOS programs the vertical retrace as lines
// 412 and 413 (about 63.6 us). All of this is a function of virtual time alone.
#pragma once

#include <cstdint>

namespace pc {

inline constexpr std::uint64_t kDotClockHz = 25'175'000;
inline constexpr std::uint64_t kDotsPerLine = 800;
inline constexpr std::uint64_t kLinesPerFrame = 449;
inline constexpr std::uint64_t kDotsPerFrame = kDotsPerLine * kLinesPerFrame;  // 359,200
inline constexpr std::uint64_t kRetraceFirstLine = 412;
inline constexpr std::uint64_t kRetraceLines = 2;
inline constexpr std::uint64_t kVisibleDotsPerLine = 640;
inline constexpr std::uint64_t kVisibleLines = 400;

// One dot lasts 40,000 / 1,007 ns exactly (1e9 / 25,175,000 reduced).
inline constexpr std::uint64_t kNsPerDotNumerator = 40'000;
inline constexpr std::uint64_t kNsPerDotDenominator = 1'007;

// Input status register 1 (port 3DAh) bits.
inline constexpr std::uint8_t kStatusDisplayDisabled = 0x01;
inline constexpr std::uint8_t kStatusVerticalRetrace = 0x08;

// Dots elapsed after `ns` nanoseconds, rounded down. Exact for any 64-bit time.
std::uint64_t DotsAt(std::uint64_t ns);
// The first nanosecond at which `dots` dots have elapsed.
std::uint64_t TimeOfDot(std::uint64_t dots);
// Input status register 1 at virtual time `ns`.
std::uint8_t InputStatus1(std::uint64_t ns);
bool InVerticalRetrace(std::uint64_t ns);
// The start of the first vertical retrace that begins after `ns` (strictly later).
std::uint64_t NextRetraceStart(std::uint64_t ns);

}  // namespace pc
