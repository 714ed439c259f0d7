// The whole headless frame loop, as the driver runs it: pulse step and logo
// ramp, the retrace wait (a jump of virtual time), camera, render (which puts
// the background back as it paints), ShowBuffer and the Esc test. The host's
// Idle returns at once.
#include <benchmark/benchmark.h>

#include "bench/bench_host.h"
#include "vga/display.h"
#include "vga/palette.h"

namespace {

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

// The same loop as RunFrame without RenderLandscape, on a host that reads no
// pixels (a headless run that saves no picture): what a frame costs outside
// the renderer.
void BM_FrameLoopOutsideRenderer(benchmark::State& state) {
  BenchHost host;
  host.readsPixels = false;
  StartFlight(host);
  for (auto _ : state) {
    PulseStep();
    const auto level = static_cast<std::uint8_t>(pulseLevel);
    SetPaletteRamp(0, 0, 0, level, level, level, 64, 128);
    WaitRetrace();
    cameraAngle = cameraAngle + kAngleStep;
    const CameraPosition camera = CameraAt(cameraAngle);
    benchmark::DoNotOptimize(camera);
    ShowBuffer(FrameBuffer);
    if (EscapePressed()) state.SkipWithError("Esc seen");
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(host.frames));
}
BENCHMARK(BM_FrameLoopOutsideRenderer);

}  // namespace
