/*
 * Converts between nanoseconds and dots in integers, and finds the beam's line and column from the
 * dot count. DotsAt rounds down and TimeOfDot up, so a dot's time maps back to that dot: dot 1
 * gives 40 ns, and 39 ns still gives dot 0.
 */
#include "pc/vga_timing.h"

namespace pc {

std::uint64_t DotsAt(std::uint64_t ns) {
  // Split so that the product never overflows: ns = q * 40,000 + r.
  const std::uint64_t q = ns / kNsPerDotNumerator;
  const std::uint64_t r = ns % kNsPerDotNumerator;
  return q * kNsPerDotDenominator + (r * kNsPerDotDenominator) / kNsPerDotNumerator;
}

std::uint64_t TimeOfDot(std::uint64_t dots) {
  const std::uint64_t q = dots / kNsPerDotDenominator;
  const std::uint64_t r = dots % kNsPerDotDenominator;
  // Ceiling of r * 40,000 / 1,007.
  return q * kNsPerDotNumerator +
         (r * kNsPerDotNumerator + kNsPerDotDenominator - 1) / kNsPerDotDenominator;
}

std::uint8_t InputStatus1(std::uint64_t ns) {
  const std::uint64_t dotInFrame = DotsAt(ns) % kDotsPerFrame;
  const std::uint64_t line = dotInFrame / kDotsPerLine;
  const std::uint64_t dotInLine = dotInFrame % kDotsPerLine;
  std::uint8_t status = 0;
  if (line >= kRetraceFirstLine && line < kRetraceFirstLine + kRetraceLines) {
    status |= kStatusVerticalRetrace;
  }
  if (line >= kVisibleLines || dotInLine >= kVisibleDotsPerLine) status |= kStatusDisplayDisabled;
  return status;
}

bool InVerticalRetrace(std::uint64_t ns) {
  return (InputStatus1(ns) & kStatusVerticalRetrace) != 0;
}

std::uint64_t NextRetraceStart(std::uint64_t ns) {
  const std::uint64_t dots = DotsAt(ns);
  const std::uint64_t frame = dots / kDotsPerFrame;
  std::uint64_t startDot = frame * kDotsPerFrame + kRetraceFirstLine * kDotsPerLine;
  std::uint64_t start = TimeOfDot(startDot);
  // Converted afresh from dots, since a frame is not a whole number of nanoseconds and adding a
  // rounded period would drift.
  if (start <= ns) start = TimeOfDot(startDot + kDotsPerFrame);
  return start;
}

}  // namespace pc
