// The window's own scaler: 320 x 200 frames of palette indices to a 32-bit
// picture, at the default window size and at twice that, for each filter
// (crt: the scan lines of crt_beam.h).
//  - ScaleFrame draws one frame whole every time (as after a resize);
//  - ScaleFlight draws the frames of the flight one after another, as the
//    window does: only the rows that changed since the last frame;
//  - ScaleUnchanged draws the same frame again (nothing to draw).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "bench/flight_frames.h"
#include "frontend/capture/frame_scaler.h"

namespace {

using bench::Flight;
using bench::Frame;

enum Mode { kWhole, kFlight, kUnchanged };

void Scale(benchmark::State& state, Mode mode) {
  const host::capture::Size size{static_cast<int>(state.range(0)),
                                 static_cast<int>(state.range(1))};
  const auto filter = static_cast<host::capture::Filter>(state.range(2));
  const std::vector<Frame>& frames = Flight();
  std::vector<std::uint32_t> out(static_cast<std::size_t>(size.w) *
                                 static_cast<std::size_t>(size.h));
  const std::size_t pitch = static_cast<std::size_t>(size.w) * 4u;
  host::capture::FrameScaler scaler;
  scaler.Configure(size, filter);
  std::size_t next = 0;
  std::int64_t rows = 0;
  for (auto _ : state) {
    const Frame& frame = frames[next];
    if (mode == kWhole) scaler.Invalidate();
    for (const host::capture::RowRun& run :
         scaler.Draw(frame.indices.data(), frame.palette, out.data(), pitch)) {
      rows += run.end - run.first;
    }
    if (mode == kFlight) next = (next + 1) % frames.size();
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["rows_drawn"] =
      static_cast<double>(rows) /
      static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
}

void ScaleFrame(benchmark::State& state) {
  Scale(state, kWhole);
}
void ScaleFlight(benchmark::State& state) {
  Scale(state, kFlight);
}
void ScaleUnchanged(benchmark::State& state) {
  Scale(state, kUnchanged);
}

constexpr int kSharp = static_cast<int>(host::capture::Filter::kSharp);
constexpr int kNearest = static_cast<int>(host::capture::Filter::kNearest);
constexpr int kLinear = static_cast<int>(host::capture::Filter::kLinear);
constexpr int kCrt = static_cast<int>(host::capture::Filter::kCrt);

void Sizes(benchmark::internal::Benchmark* bench) {
  bench->ArgNames({"w", "h", "filter"});
  for (const int filter : {kSharp, kNearest, kLinear, kCrt}) bench->Args({960, 720, filter});
  for (const int filter : {kSharp, kNearest, kLinear, kCrt}) bench->Args({1920, 1440, filter});
  // Fullscreen on 1920 x 1080: column blends too.
  for (const int filter : {kSharp, kCrt}) bench->Args({1440, 1080, filter});
  bench->Unit(benchmark::kMicrosecond);
}

BENCHMARK(ScaleFrame)->Apply(Sizes);
BENCHMARK(ScaleFlight)->Apply(Sizes);
BENCHMARK(ScaleUnchanged)
    ->Args({960, 720, kSharp})
    ->Args({960, 720, kCrt})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
