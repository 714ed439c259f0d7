#include "tests/support/frame_model.h"

#include <cmath>
#include <cstring>

#include "driver/globals.h"
#include "driver/logo.h"
#include "driver/program.h"
#include "driver/reset.h"
#include "frontend/app/headless.h"
#include "pc/machine.h"
#include "terrain/random.h"
#include "tests/support/reference_landscape.h"

namespace {

struct Reached {};

// The headless front end, stopping the program at frame `at`.
class SnapshotHost : public host::HeadlessHost {
 public:
  SnapshotHost(const host::Options& options, std::uint64_t at) : HeadlessHost(options), at_(at) {}
  bool ReadsPixels() const override { return true; }  // graphics memory, below
  void VideoBlockWritten(const pc::Screen& screen) override {
    HeadlessHost::VideoBlockWritten(screen);
    if (frame() == at_) {
      std::memcpy(shown.pixels.data(), pc::machine.video.memory.data(), shown.pixels.size());
      shown.dac = pc::machine.dac.entries;
      throw Reached{};
    }
  }
  Frame shown;

 private:
  std::uint64_t at_;
};

void ResetProgramState() {
  ResetProgram();
  pc::machine.host = nullptr;
}

// Midpoint displacement over the whole map, from a source that starts at 0:
// each rectangle gives its unset edge midpoints (0 means unset) the mean of
// their two corners and its centre the mean of all four, each raised first by
// 1..amplitude (one draw each), taken modulo 160; then its four quarters.
class ModelGenerator {
 public:
  explicit ModelGenerator(std::array<std::uint8_t, 64'000>& map) : map_(map) {}

  void Rectangle(int x1, int y1, int x2, int y2) {
    if (x2 - x1 < 2 && y2 - y1 < 2) return;
    const int tl = At(x1, y1);
    const int tr = At(x2, y1);
    const int bl = At(x1, y2);
    const int br = At(x2, y2);
    const int mx = (x1 + x2) / 2;
    const int my = (y1 + y2) / 2;
    const int amplitude = (x2 - x1 + y2 - y1) * 5 / 3;
    const auto edge = [&](int x, int y, int sum) {
      if (At(x, y) == 0) At(x, y) = Height(sum, amplitude, 2);
    };
    edge(mx, y1, tl + tr);
    edge(x1, my, tl + bl);
    edge(x2, my, tr + br);
    edge(mx, y2, bl + br);
    At(mx, my) = Height(tl + tr + bl + br, amplitude, 4);
    Rectangle(x1, y1, mx, my);
    Rectangle(mx, y1, x2, my);
    Rectangle(x1, my, mx, y2);
    Rectangle(mx, my, x2, y2);
  }

 private:
  std::uint8_t& At(int x, int y) {
    return map_[static_cast<std::size_t>(y) * 320 + static_cast<std::size_t>(x)];
  }
  // The next number of the sequence, scaled to 0..range-1.
  int Draw(int range) {
    seed_ = seed_ * 134775813u + 1u;
    return static_cast<int>((std::uint64_t{seed_} * static_cast<std::uint64_t>(range)) >> 32);
  }
  std::uint8_t Height(int sum, int amplitude, int divisor) {
    const int raised = sum + amplitude - Draw(amplitude);
    return static_cast<std::uint8_t>(raised / divisor % 160);
  }

  std::array<std::uint8_t, 64'000>& map_;
  std::uint32_t seed_ = 0;
};

// Entries first..last ramp from `from` towards `to`: entry first + k gets
// (c1 * 256 + k * step) / 256 per component, step = (c2 - c1 + 1) * 256 / count.
void Ramp(std::array<pc::Rgb6, 256>& dac, pc::Rgb6 from, pc::Rgb6 to, int first, int last) {
  const int count = last - first + 1;
  for (int k = 0; k < count; ++k) {
    for (int c = 0; c < 3; ++c) {
      const int step = (to[c] - from[c] + 1) * 256 / count;
      dac[static_cast<std::size_t>(first) + static_cast<std::size_t>(k)][c] =
          static_cast<std::uint8_t>((from[c] * 256 + k * step) / 256);
    }
  }
}

}  // namespace

Frame RunProgramToFrame(std::uint64_t n) {
  ResetProgramState();
  host::Options options;
  options.headless = true;
  SnapshotHost host(options, n);
  static_cast<void>(host.Prepare());  // headless: nothing to refuse
  pc::BootConfig config;
  config.freeMemory = options.memory;
  pc::Boot(host, config);
  try {
    ProgramMain();
  } catch (const Reached&) {
  }
  Frame shown = host.shown;
  ResetProgramState();
  return shown;
}

const std::array<std::uint8_t, 64'000>& ModelHeightMap() {
  static const std::array<std::uint8_t, 64'000> map = [] {
    std::array<std::uint8_t, 64'000> heights{};
    ModelGenerator(heights).Rectangle(0, 0, 319, 199);
    return heights;
  }();
  return map;
}

std::string CaptureDiffers(const IndexedPng& png, const Frame& model) {
  if (png.width != 320 || png.height != 200 || png.pixels.size() != model.pixels.size()) {
    return "not a 320 x 200 picture";
  }
  for (std::size_t i = 0; i < model.pixels.size(); ++i) {
    if (png.pixels[i] != model.pixels[i]) {
      return "pixel (" + std::to_string(i % 320) + ", " + std::to_string(i / 320) + ")";
    }
  }
  if (png.palette.size() != 256) return "palette of " + std::to_string(png.palette.size());
  for (std::size_t i = 0; i < 256; ++i) {
    for (std::size_t c = 0; c < 3; ++c) {
      // v * 255 / 63 is never a half, so this rounds it to nearest.
      const auto widened = static_cast<std::uint8_t>((model.dac[i][c] * 255 + 31) / 63);
      if (png.palette[i][c] != widened) return "palette entry " + std::to_string(i);
    }
  }
  return "";
}

Frame ModelFrame(std::uint64_t n) {
  Frame model;
  // The logo over colour 0, then the landscape over it.
  std::memcpy(model.pixels.data(), LogoImage, kLogoBytes);
  // The camera angle is the running sum of n steps, in doubles; the circle has
  // radius 64 about (160, 100), rounded halves away from zero.
  double angle = 0.0;
  for (std::uint64_t i = 0; i < n; ++i) angle += 0.05;
  const auto cameraX = static_cast<std::int16_t>(160 + std::lround(64.0 * std::sin(angle)));
  const auto cameraY = static_cast<std::int16_t>(100 + std::lround(64.0 * std::cos(angle)));
  RenderLandscapeReference(ModelHeightMap().data(), model.pixels.data(), cameraX, cameraY, 100);

  // The BIOS palette of mode 13h under the three terrain ramps and the logo
  // ramp, whose top grey rises 1, 2, ... 63, falls to 0 at frame 126, and so on.
  const std::uint64_t phase = n % 126;
  const auto level = static_cast<std::uint8_t>(phase <= 63 ? phase : 126 - phase);
  model.dac = pc::DefaultPalette();
  Ramp(model.dac, {0, 0, 0}, {5, 5, 5}, 0, 16);
  Ramp(model.dac, {5, 5, 5}, {23, 23, 13}, 16, 32);
  Ramp(model.dac, {23, 23, 13}, {63, 63, 63}, 32, 64);
  Ramp(model.dac, {0, 0, 0}, {level, level, level}, 64, 128);
  return model;
}
