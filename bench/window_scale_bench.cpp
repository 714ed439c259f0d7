// The window's own scaler: one 320 x 200 frame of palette indices to a 32-bit
// picture, at the default window size and at twice that, for each filter.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

#include "host/frame_scaler.h"

namespace {

void ScaleFrame(benchmark::State& state) {
  const host::Size size{static_cast<int>(state.range(0)), static_cast<int>(state.range(1))};
  const auto filter = static_cast<host::Filter>(state.range(2));
  std::array<std::uint8_t, 64000> indices{};
  for (std::size_t i = 0; i < indices.size(); ++i) {
    indices[i] = static_cast<std::uint8_t>((i * 7 + i / 320) & 0xFF);
  }
  pc::Palette8 palette{};
  for (std::size_t i = 0; i < 256; ++i) {
    palette[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                  static_cast<std::uint8_t>(i / 2)};
  }
  std::vector<std::uint32_t> out(static_cast<std::size_t>(size.w) *
                                 static_cast<std::size_t>(size.h));
  host::FrameScaler scaler;
  scaler.Configure(size, filter);
  for (auto _ : state) {
    scaler.Draw(indices.data(), palette, out.data(), static_cast<std::size_t>(size.w) * 4u);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}

constexpr int kSharp = static_cast<int>(host::Filter::kSharp);
constexpr int kNearest = static_cast<int>(host::Filter::kNearest);
constexpr int kLinear = static_cast<int>(host::Filter::kLinear);

BENCHMARK(ScaleFrame)
    ->ArgNames({"w", "h", "filter"})
    ->Args({960, 720, kSharp})
    ->Args({960, 720, kNearest})
    ->Args({960, 720, kLinear})
    ->Args({1920, 1440, kSharp})
    ->Args({1920, 1440, kNearest})
    ->Args({1920, 1440, kLinear})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
