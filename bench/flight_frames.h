// Frames 2 to 129 of the flight as the monitor shows them at each retrace,
// after the program's own start-up: indices and the DAC as 8-bit colours.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "driver/globals.h"
#include "driver/program.h"
#include "pc/machine.h"
#include "terrain/random.h"

namespace bench {

struct Frame {
  std::array<std::uint8_t, pc::kScreenBytes> indices;
  pc::Palette8 palette;
};

// Keeps what the monitor shows at each retrace.
class FlightHost : public pc::Host {
 public:
  void Idle(std::uint64_t /*deadlineNs*/) override {}
  void Retrace(const pc::Screen& screen) override {
    Frame& frame = frames.emplace_back();
    std::copy_n(screen.pixels.begin(), pc::kScreenBytes, frame.indices.begin());
    frame.palette = *screen.palette;
  }
  void WaitingForKeystroke() override {}
  int WriteStandardOutput(const std::uint8_t* /*data*/, std::size_t /*size*/) override { return 0; }
  void WriteStandardError(const std::uint8_t* /*data*/, std::size_t /*size*/) override {}
  [[noreturn]] void PowerOff(int /*exitCode*/) override { std::abort(); }
  std::vector<Frame> frames;
};

// Frames 2 to 129 of the flight, after the program's own start-up.
inline const std::vector<Frame>& Flight() {
  static const std::vector<Frame> frames = [] {
    FlightHost host;
    pc::Boot(host, pc::BootConfig{});
    randomSeed = 0;
    cameraAngle = 0.0;
    StartUp();
    while (host.frames.size() < 130) RunFrame();
    return std::vector<Frame>(host.frames.begin() + 2, host.frames.begin() + 130);
  }();
  return frames;
}

}  // namespace bench
