// The whole headless frame loop, as the driver runs it: pulse step and logo
// ramp, the retrace wait (a jump of virtual time), camera, render, ShowBuffer,
// the restore copy and the Esc test. The host's Idle returns at once.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/bench_host.h"
#include "driver/background.h"
#include "render/landscape.h"
#include "tests/support/render_scene.h"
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
// the renderer. The restore copies from the first row that the renderer
// would have painted, as found beforehand for two laps of the flight.
void BM_FrameLoopOutsideRenderer(benchmark::State& state) {
  BenchHost host;
  host.readsPixels = false;
  StartFlight(host);
  std::vector<std::uint32_t> firstRows;
  {
    std::vector<std::uint8_t> scratch(kBlockBytes);
    for (const CameraPosition camera : DriverCameraPath(252)) {
      firstRows.push_back(
          RenderLandscapeInto(HeightMap, scratch.data(), camera.x, camera.y, kAltitude));
    }
  }
  std::size_t n = 0;
  for (auto _ : state) {
    PulseStep();
    const auto level = static_cast<std::uint8_t>(pulseLevel);
    SetPaletteRamp(0, 0, 0, level, level, level, 64, 128);
    WaitRetrace();
    cameraAngle = cameraAngle + kAngleStep;
    const CameraPosition camera = CameraAt(cameraAngle);
    benchmark::DoNotOptimize(camera);
    ShowBuffer(FrameBuffer);
    RestoreBackgroundFrom(FrameBuffer, firstRows[n++ % firstRows.size()] * kScreenBufferRowBytes);
    if (EscapePressed()) state.SkipWithError("Esc seen");
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(host.frames));
}
BENCHMARK(BM_FrameLoopOutsideRenderer);

}  // namespace
