// The whole headless frame loop, as the driver runs it: pulse step and logo
// ramp, the retrace wait (a jump of virtual time), camera, render, ShowBuffer,
// the restore copy and the Esc test. The host's Idle returns at once.
#include <benchmark/benchmark.h>

#include "bench/render_scene.h"
#include "driver/background.h"
#include "driver/globals.h"
#include "driver/program.h"
#include "pc/machine.h"
#include "vga/display.h"
#include "vga/palette.h"

namespace {

class BenchHost : public pc::Host {
 public:
  void Idle(std::uint64_t /*deadlineNs*/) override {}
  void VideoBlockWritten() override { ++frames; }
  void WaitForKeystroke() override {}
  int WriteStandardOutput(const std::uint8_t* /*data*/, std::size_t /*size*/) override { return 0; }
  void WriteStandardError(const std::uint8_t* /*data*/, std::size_t /*size*/) override {}
  [[noreturn]] void PowerOff(int /*exitCode*/) override { std::abort(); }
  std::uint64_t frames = 0;
};

// The state the start-up leaves, built the same way.
void StartFlight(BenchHost& host) {
  pc::Boot(host, pc::BootConfig{});
  HeightMap = pc::HeapAllocate(kBlockBytes);
  FrameBuffer = pc::HeapAllocate(kBlockBytes);
  Background = pc::HeapAllocate(kBlockBytes);
  BuildBackground();
  CopyBuffer(Background, FrameBuffer);
  const std::vector<std::uint8_t> landscape = GeneratedLandscape();
  std::copy(landscape.begin(), landscape.end(), HeightMap);
  SetGraphicsMode();
  SetPaletteRamp(0, 0, 0, 5, 5, 5, 0, 16);
  SetPaletteRamp(5, 5, 5, 23, 23, 13, 16, 32);
  SetPaletteRamp(23, 23, 13, 63, 63, 63, 32, 64);
  cameraAngle = 0.0;
  pulseRising = true;
  pulseLevel = kPulseLow;
}

void BM_HeadlessFrameLoop(benchmark::State& state) {
  BenchHost host;
  StartFlight(host);
  for (auto _ : state) {
    if (RunFrame()) state.SkipWithError("Esc seen");
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(host.frames));
  state.counters["frames_per_second"] =
      benchmark::Counter(static_cast<double>(host.frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HeadlessFrameLoop);

}  // namespace
