#include "tests/support/frame_model.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "driver/background.h"
#include "driver/globals.h"
#include "driver/program.h"
#include "tests/support/fake_host.h"
#include "frontend/core/headless.h"
#include "pc/machine.h"
#include "render/landscape.h"
#include "terrain/heightmap.h"
#include "terrain/random.h"
#include "vga/display.h"
#include "vga/palette.h"

namespace {

struct Reached {};

// The headless front end, stopping the program at frame `at`.
class SnapshotHost : public host::HeadlessHost {
 public:
  SnapshotHost(const host::Options& options, std::uint64_t at) : HeadlessHost(options), at_(at) {}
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
  HeightMap = FrameBuffer = Background = nullptr;
  cameraAngle = 0.0;
  pulseLevel = 0;
  pulseRising = true;
  randomSeed = 0;
  pc::machine.host = nullptr;
}

// Rounded to nearest, halves away from zero, plus the centre; low 16 bits.
std::int16_t Coordinate(double unit, std::int32_t centre) {
  const auto cell = static_cast<std::int32_t>(std::round(unit * 64.0)) + centre;
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(cell)));
}

}  // namespace

Frame RunProgramToFrame(std::uint64_t n) {
  ResetProgramState();
  host::Options options;
  options.headless = true;
  SnapshotHost host(options, n);
  host.Prepare();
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

Frame ModelFrame(std::uint64_t n) {
  ResetProgramState();
  std::vector<std::uint8_t> heights(kBlockBytes, 0);
  std::vector<std::uint8_t> background(kBlockBytes, 0);
  std::vector<std::uint8_t> frame(kBlockBytes, 0);
  HeightMap = heights.data();
  Background = background.data();
  FrameBuffer = frame.data();
  SubdivideTerrain(0, 0, 319, 199);
  BuildBackground();
  std::memcpy(frame.data(), background.data(), kScreenBufferBytes);

  // The camera angle is the running sum of n steps, in doubles.
  double angle = 0.0;
  for (std::uint64_t i = 0; i < n; ++i) angle = angle + 0.05;
  RenderLandscape(Coordinate(std::sin(angle), 160), Coordinate(std::cos(angle), 100), 100);

  // The pulse rises 1, 2, ... 63, falls to 0 at frame 126, and so on.
  const std::uint64_t phase = n % 126;
  const auto level = static_cast<std::uint8_t>(phase <= 63 ? phase : 126 - phase);
  FakeHost host;
  pc::Boot(host, pc::BootConfig{});
  SetGraphicsMode();
  SetPaletteRamp(0, 0, 0, 5, 5, 5, 0, 16);
  SetPaletteRamp(5, 5, 5, 23, 23, 13, 16, 32);
  SetPaletteRamp(23, 23, 13, 63, 63, 63, 32, 64);
  SetPaletteRamp(0, 0, 0, level, level, level, 64, 128);

  Frame model;
  std::memcpy(model.pixels.data(), frame.data(), model.pixels.size());
  model.dac = pc::machine.dac.entries;
  ResetProgramState();
  return model;
}
