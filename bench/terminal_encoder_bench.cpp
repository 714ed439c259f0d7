// The terminal encoder's time per frame: cells from the flight's frames and
// the changed-cells bytes, at 120 x 40 (the picture 107 x 40).
//   cmake --build build --target terminal_encoder_bench &&
//   build/bench/terminal_encoder_bench
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "frontend/terminal/frame_encoder.h"
#include "pc/dac.h"
#include "tests/support/png_reader.h"

namespace {

using namespace host::term;

struct Flight {
  std::vector<std::vector<std::uint8_t>> frames;
  pc::Palette8 palette{};
};

// The first 140 frames of the flight (two revolutions of the logo's pulse),
// captured by the program itself.
const Flight& FlightFrames() {
  static const Flight flight = [] {
    Flight f;
    char dir[] = "/tmp/vorlund-terminal-bench-XXXXXX";
    if (mkdtemp(dir) == nullptr) std::abort();
    const std::string capture =
        std::string(VORLUND_BINARY) + " --headless --frames 140 --capture " + dir + " >/dev/null";
    if (std::system(capture.c_str()) != 0) std::abort();
    for (int n = 1; n <= 140; ++n) {
      char name[64];
      std::snprintf(name, sizeof name, "%s/frame-%06d.png", dir, n);
      IndexedPng png;
      if (!ReadIndexedPng(name, png)) std::abort();
      f.frames.push_back(png.pixels);
      for (std::size_t i = 0; i < png.palette.size() && i < 256; ++i) f.palette[i] = png.palette[i];
      std::remove(name);
    }
    rmdir(dir);
    return f;
  }();
  return flight;
}

void Encode(benchmark::State& state, DrawMode mode, ColorDepth depth) {
  const Flight& flight = FlightFrames();
  FrameEncoder encoder;
  encoder.Configure({mode, depth}, {120, 40, 0, 0});
  std::string bytes;
  std::size_t i = 0;
  std::uint64_t total = 0;
  for (auto _ : state) {
    bytes.clear();
    const auto& frame = flight.frames[i++ % flight.frames.size()];
    encoder.Encode(Pixels(frame.data(), pc::kScreenBytes), flight.palette, bytes);
    total += bytes.size();
    benchmark::DoNotOptimize(bytes.data());
  }
  state.counters["bytes/frame"] =
      benchmark::Counter(static_cast<double>(total) / static_cast<double>(state.iterations()));
}

void BM_HalfTruecolor(benchmark::State& state) {
  Encode(state, DrawMode::kHalf, ColorDepth::kTrue);
}
void BM_Half256(benchmark::State& state) {
  Encode(state, DrawMode::kHalf, ColorDepth::k256);
}
void BM_QuadrantTruecolor(benchmark::State& state) {
  Encode(state, DrawMode::kQuadrant, ColorDepth::kTrue);
}
void BM_Sixel(benchmark::State& state) {
  Encode(state, DrawMode::kSixel, ColorDepth::kTrue);
}
BENCHMARK(BM_HalfTruecolor)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Half256)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QuadrantTruecolor)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Sixel)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
