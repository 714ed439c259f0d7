// RenderLandscape against the straightforward renderer over the driver's
// flight, one call per frame, on the generated landscape.
#include <benchmark/benchmark.h>

#include <chrono>

#include "driver/globals.h"
#include "render/landscape.h"
#include "tests/support/reference_landscape.h"
#include "tests/support/render_scene.h"

namespace {

// Two revolutions of the flight, so that every camera of a lap is there.
constexpr int kPathFrames = 252;

struct RenderScene {
  std::vector<std::uint8_t> map = GeneratedLandscape();
  std::vector<std::uint8_t> frame = std::vector<std::uint8_t>(kBlockBytes, 0);
  std::vector<CameraPosition> path = DriverCameraPath(kPathFrames);
};

void BM_RenderLandscape(benchmark::State& state) {
  RenderScene scene;
  std::size_t n = 0;
  for (auto _ : state) {
    const CameraPosition camera = scene.path[n++ % scene.path.size()];
    RenderLandscapeInto(scene.map.data(), scene.frame.data(), camera.x, camera.y, kAltitude);
    benchmark::DoNotOptimize(scene.frame.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_RenderLandscape);

void BM_RenderLandscapeReference(benchmark::State& state) {
  RenderScene scene;
  std::size_t n = 0;
  for (auto _ : state) {
    const CameraPosition camera = scene.path[n++ % scene.path.size()];
    RenderLandscapeReference(scene.map.data(), scene.frame.data(), camera.x, camera.y, kAltitude);
    benchmark::DoNotOptimize(scene.frame.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_RenderLandscapeReference);

// Both renderers frame by frame in the same run; the counters give their mean
// time per frame in microseconds and the ratio.
void BM_RenderLandscapeSpeedup(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  RenderScene scene;
  Clock::duration reference{};
  Clock::duration optimised{};
  std::size_t n = 0;
  for (auto _ : state) {
    const CameraPosition camera = scene.path[n++ % scene.path.size()];
    const auto t0 = Clock::now();
    RenderLandscapeReference(scene.map.data(), scene.frame.data(), camera.x, camera.y, kAltitude);
    benchmark::ClobberMemory();
    const auto t1 = Clock::now();
    RenderLandscapeInto(scene.map.data(), scene.frame.data(), camera.x, camera.y, kAltitude);
    benchmark::ClobberMemory();
    const auto t2 = Clock::now();
    reference += t1 - t0;
    optimised += t2 - t1;
  }
  const double frames = static_cast<double>(state.iterations());
  const double referenceUs = std::chrono::duration<double, std::micro>(reference).count() / frames;
  const double optimisedUs = std::chrono::duration<double, std::micro>(optimised).count() / frames;
  state.counters["reference_us"] = referenceUs;
  state.counters["optimised_us"] = optimisedUs;
  state.counters["speedup"] = referenceUs / optimisedUs;
}
BENCHMARK(BM_RenderLandscapeSpeedup);

}  // namespace
