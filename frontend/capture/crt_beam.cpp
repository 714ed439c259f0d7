/*
 * Works out ahead, for one output height, the tables FrameScaler draws the CRT look from.
 * CrtScanLines picks the line count; MakeCrtBeam then places every output row between two lines
 * and tabulates their light and the glow. An empty rows tells FrameScaler::Configure to draw
 * sharp.
 */
#include "frontend/capture/crt_beam.h"

#include <algorithm>
#include <cmath>

#include "pc/video.h"

namespace host::capture {
namespace {

constexpr double kSigmaDark = 0.25;
constexpr double kSigmaBright = 0.10;
constexpr double kGain = 1.05;
constexpr double kGlow = 0.08;
constexpr double kMinSigmaRows = 0.6;
constexpr double kUnit = 16.0;  // table values in 1/16 of a channel step

}  // namespace

int CrtScanLines(int outputHeight) {
  const int lines = 2 * static_cast<int>(pc::kScreenHeight);
  if (outputHeight >= 2 * lines) return lines;
  if (outputHeight >= lines) return lines / 2;
  return 0;
}

CrtBeam MakeCrtBeam(int outputHeight) {
  CrtBeam crt;
  const int lines = CrtScanLines(outputHeight);
  if (lines == 0 || outputHeight <= 0) return crt;
  const std::int64_t perRow = lines / static_cast<int>(pc::kScreenHeight);  // lines per source row
  crt.rows.resize(static_cast<std::size_t>(outputHeight));
  for (std::int64_t y = 0; y < outputHeight; ++y) {
    // The row's centre in lines, less half a line, in 1/32 of a line:
    // ((y + 1/2) * lines / outputHeight - 1/2) * 32, rounded to nearest.
    const std::int64_t pos =
        ((2 * y + 1) * lines * kCrtPhases + outputHeight) / (2 * outputHeight) - kCrtPhases / 2;
    const std::int64_t n = pos >= 0 ? pos / kCrtPhases : -1;  // line a, at or above the centre
    const std::int64_t phase = pos - n * kCrtPhases;          // 0..32
    AxisTap& tap = crt.rows[static_cast<std::size_t>(y)];
    std::uint16_t flags = 0;
    if (n < 0) flags |= kCrtNoA;
    if (n + 1 >= lines) flags |= kCrtNoB;
    // Clamping keeps a flagged tap on a real source row, since DrawCrtRow still reads pixels
    // through it.
    tap.a = static_cast<std::uint16_t>(std::clamp<std::int64_t>(n, 0, lines - 1) / perRow);
    tap.b = static_cast<std::uint16_t>(std::clamp<std::int64_t>(n + 1, 0, lines - 1) / perRow);
    tap.weight = static_cast<std::uint16_t>(flags | phase);
  }
  // In line heights: 0.6 * 400 / 800 = 0.3 at 800 rows, which widens the beam for values below
  // 128.
  const double minSigma = kMinSigmaRows * lines / outputHeight;
  // The last phase's 256 entries stay zero, for lines outside the picture.
  crt.beam.assign(static_cast<std::size_t>(kCrtPhases + 2) * 256, 0);
  for (int q = 0; q <= kCrtPhases; ++q) {
    const double d = static_cast<double>(q) / kCrtPhases;
    for (int c = 0; c < 256; ++c) {
      const double sigma = std::max(kSigmaDark + kSigmaBright * c / 255.0, minSigma);
      const double light = c * kGain * std::exp(-d * d / (2 * sigma * sigma));
      crt.beam[static_cast<std::size_t>(q) * 256 + static_cast<std::size_t>(c)] =
          static_cast<std::uint16_t>(std::lround(light * kUnit));
    }
  }
  for (int c = 0; c < 256; ++c) {
    crt.glow[static_cast<std::size_t>(c)] =
        static_cast<std::uint16_t>(std::lround(c * kGlow * kUnit));
  }
  return crt;
}

}  // namespace host::capture
