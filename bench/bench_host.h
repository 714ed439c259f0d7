// A host for benchmarks of the program on the emulated PC: Idle returns at
// once, so the retrace wait is a jump of virtual time, and each block move
// into graphics memory (one presented frame) is counted.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "driver/globals.h"
#include "driver/program.h"
#include "pc/machine.h"
#include "terrain/random.h"

class BenchHost : public pc::Host {
 public:
  void Attached(pc::KeyboardInput& /*keyboard*/, const pc::Screen& shown) override {
    screen = &shown;
  }
  void Idle(std::uint64_t /*deadlineNs*/) override {}
  void VideoBlockWritten(const pc::Screen& /*screen*/) override { ++frames; }
  void WaitingForKeystroke() override {}
  int WriteStandardOutput(const std::uint8_t* /*data*/, std::size_t /*size*/) override { return 0; }
  void WriteStandardError(const std::uint8_t* /*data*/, std::size_t /*size*/) override {}
  [[noreturn]] void PowerOff(int /*exitCode*/) override { std::abort(); }
  bool ReadsPixels() const override { return readsPixels; }
  std::uint64_t frames = 0;
  bool readsPixels = true;             // false: as a headless run that saves no picture
  const pc::Screen* screen = nullptr;  // what the PC shows, as it follows the PC
};

// Boots the PC on `host` and runs the program's own start-up from the first
// random state of a run: the state in which the frame loop begins.
inline void StartFlight(BenchHost& host) {
  pc::Boot(host, pc::BootConfig{});
  randomSeed = 0;
  cameraAngle = 0.0;
  StartUp();
}
