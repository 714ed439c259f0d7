// The CRT look's model of the beam. A VGA monitor scans mode 13h's 200 rows
// twice each, 400 lines at 31.5 kHz. Each line is a beam whose brightness
// across the line falls off as a gaussian, wider for brighter light:
//   light(d) = c * gain * exp(-d^2 / (2 sigma(c)^2)),
//   sigma(c) = 0.25 + 0.10 * c / 255 (in line heights), gain 1.05,
// for a channel value c at distance d (in line heights) from the line's
// centre, so dark lines are thin with dark gaps and bright ones bloom into
// their neighbours. An output row takes the light of the two lines nearest its
// centre, plus a glow: 8 % of the picture blurred over about two source
// pixels ([1 2 1] across rows, [1 4 6 4 1] along them). Channels add and clip
// at 255.
//
// The lines show cleanly from two output rows per line on, 800 rows for the
// picture. Below that, down to 400 rows, the filter draws each source row as
// one line (200 lines, as a 15 kHz monitor would); below 400 rows it is the
// sharp filter. Sigma never goes below 0.6 output rows, so that the lines'
// light adds up the same from row to row whatever the size: no moire.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "frontend/capture/frame_scaler.h"

namespace host::capture {

// Distances from a line's centre are kept in 1/32 of a line.
inline constexpr int kCrtPhases = 32;
// A tap's weight: the phase of line a (0..32, its distance from the row's
// centre; line b is 32 - it away), plus these flags where a line lies outside
// the picture and gives no light.
inline constexpr std::uint16_t kCrtNoA = 0x100;
inline constexpr std::uint16_t kCrtNoB = 0x200;
inline constexpr std::uint16_t kCrtPhaseMask = 0xFF;

// 400, 200, or 0 where the picture is drawn sharp.
int CrtScanLines(int outputHeight);

struct CrtBeam {
  // One per output row: source rows a and b of the two nearest lines.
  std::vector<AxisTap> rows;
  // light of a channel value c at phase q, in 1/16 of a channel step:
  // beam[q * 256 + c]; phase kCrtPhases + 1 gives no light.
  std::vector<std::uint16_t> beam;
  // The glow's share of a channel value, in 1/16 of a step.
  std::array<std::uint16_t, 256> glow{};
};

CrtBeam MakeCrtBeam(int outputHeight);

// The source row whose glow an output row takes: that of its nearer line.
inline int CrtGlowRow(const AxisTap& tap) {
  return (tap.weight & kCrtPhaseMask) <= kCrtPhases / 2 && (tap.weight & kCrtNoA) == 0 ? tap.a
                                                                                       : tap.b;
}

}  // namespace host::capture
