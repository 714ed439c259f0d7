// How far the camera angle, a running sum of 0.05 in doubles as the program
// keeps it, drifts from the exact 0.05 x n over long runs at the VGA refresh
// rate. The sum is formed exactly as the program forms it; the comparison is
// exact, in integers: every double here is a multiple of 2^-57, the spacing
// of doubles near 0.05.
// Usage: angle_drift           prints the table for docs/hardening.md
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "driver/program.h"
#include "pc/vga_timing.h"

namespace {

using Int = __int128;
constexpr int kUnitExponent = 57;  // 1 unit = 2^-57 rad

// Refreshes per second: the 25.175 MHz dot clock over 800 x 449 dots.
constexpr double kRefreshHz =
    static_cast<double>(pc::kDotClockHz) / static_cast<double>(pc::kDotsPerFrame);

Int Units(double x) {
  return static_cast<Int>(std::ldexp(x, kUnitExponent));
}
long double Radians(Int units) {
  return std::ldexp(static_cast<long double>(units), -kUnitExponent);
}

struct Checkpoint {
  const char* name;
  std::uint64_t frames;
};

std::uint64_t FramesIn(double seconds) {
  // Each refresh presents exactly one frame; whole frames only.
  return static_cast<std::uint64_t>(std::floor(seconds * static_cast<double>(pc::kDotClockHz) /
                                               static_cast<double>(pc::kDotsPerFrame)));
}

}  // namespace

int main() {
  const std::vector<Checkpoint> checkpoints = {
      // In order of their frame counts.
      {"an hour", FramesIn(3'600.0)},         {"1,000,000 frames", 1'000'000},
      {"a day", FramesIn(86'400.0)},          {"30 days", FramesIn(30 * 86'400.0)},
      {"365 days", FramesIn(365 * 86'400.0)},
  };
  const Int step = Units(kAngleStep);
  std::printf("refresh %.6f Hz; the step 0.05 is stored as %.25f\n", kRefreshHz, kAngleStep);
  std::printf("%-17s %14s %18s %16s %15s %13s %12s %14s\n", "after", "frames", "angle (rad)",
              "drift (rad)", "drift (frames)", "vs n x step", "step error", "other camera");
  double angle = 0.0;
  std::uint64_t n = 0;
  const std::uint64_t kCompareFrames = FramesIn(86'400.0);
  std::uint64_t differing = 0;
  std::uint64_t firstDiffering = 0;
  for (const Checkpoint& c : checkpoints) {
    for (; n < c.frames; ++n) {
      angle = angle + kAngleStep;  // as RunFrame does
      // Up to a day, also compare the camera with one at the double nearest 0.05 x n.
      if (n < kCompareFrames) {
        const double exact = static_cast<double>(n + 1) / 20.0;
        if (CircleCoordinate(std::sin(angle), kCircleCentreX) !=
                CircleCoordinate(std::sin(exact), kCircleCentreX) ||
            CircleCoordinate(std::cos(angle), kCircleCentreY) !=
                CircleCoordinate(std::cos(exact), kCircleCentreY)) {
          if (differing++ == 0) firstDiffering = n + 1;
        }
      }
    }
    const Int sum = Units(angle);
    // angle - n/20, exactly: (20 sum - n 2^57) / (20 2^57).
    const Int numerator = 20 * sum - static_cast<Int>(n) * (Int{1} << kUnitExponent);
    const long double drift = Radians(numerator) / 20;
    const long double storedDrift = Radians(sum - static_cast<Int>(n) * step);
    // The step actually added at this size of the sum: 0.05 rounded to the
    // spacing of doubles there, at most half that spacing away.
    const double next = angle + kAngleStep;
    const long double stepError = Radians(Units(next) - sum - step) / kAngleStep;
    char other[24] = "-";
    if (n <= kCompareFrames)
      std::snprintf(other, sizeof other, "%llu", static_cast<unsigned long long>(differing));
    std::printf("%-17s %14llu %18.6Lf %16.3Le %15.3Lf %13.3Le %12.1Le %14s\n", c.name,
                static_cast<unsigned long long>(n), static_cast<long double>(angle), drift,
                drift / kAngleStep, storedDrift, stepError, other);
  }
  std::printf(
      "in the first day (%llu frames), %llu frames have a camera cell other than at the double "
      "nearest 0.05 x n; the first is frame %llu\n",
      static_cast<unsigned long long>(kCompareFrames), static_cast<unsigned long long>(differing),
      static_cast<unsigned long long>(firstDiffering));
  std::printf(
      "drift: running sum minus 0.05 x n; drift (frames): the same as a shift along the path, "
      "in frames of 0.05 rad; vs n x step: minus n x the stored step; step error: the step added "
      "at the end, relative to 0.05; other camera: frames so far whose camera cell differs from "
      "one at the double nearest 0.05 x n\n");
  return 0;
}
