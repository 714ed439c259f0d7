// The terminal encoder's time and bytes per frame, for each mode at 120 x 40
// and 200 x 60 cells: cells from the flight's frames and the changed-cells
// bytes, sixel strips and kitty images, and sixel as it was sent before (the
// whole image every frame) for comparison.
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
  std::vector<pc::Palette8> palettes;  // each frame's (the logo's ramp moves)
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
      pc::Palette8 palette{};
      for (std::size_t i = 0; i < png.palette.size() && i < 256; ++i) palette[i] = png.palette[i];
      f.palettes.push_back(palette);
      std::remove(name);
    }
    rmdir(dir);
    return f;
  }();
  return flight;
}

constexpr double kRefreshHz = 70.086;

// Cells that differ between two grids of the same place (all of them at first).
std::size_t ChangedCells(const CellGrid& before, const CellGrid& after) {
  if (before.place != after.place) return after.cells.size();
  std::size_t changed = 0;
  for (std::size_t i = 0; i < after.cells.size(); ++i) changed += before.cells[i] != after.cells[i];
  return changed;
}

// The picture's frames encoded one after another as the front end sends them
// (each a diff against the one before), at a terminal of `size`. Counters:
// bytes a frame and a second at the VGA's rate, and for the symbol modes the
// changed cells and the bytes per changed cell (at least 3: the symbol alone,
// the bound no changed-cell stream gets under).
void Encode(benchmark::State& state, DrawMode mode, ColorDepth depth, TerminalSize size) {
  const Flight& flight = FlightFrames();
  FrameEncoder encoder;
  encoder.Configure({mode, depth}, size);
  std::string bytes;
  std::size_t i = 0;
  std::uint64_t total = 0;
  std::uint64_t changed = 0;
  CellGrid before;
  for (auto _ : state) {
    bytes.clear();
    const std::size_t n = i++ % flight.frames.size();
    encoder.Encode(Pixels(flight.frames[n].data(), pc::kScreenBytes), flight.palettes[n], bytes);
    total += bytes.size();
    benchmark::DoNotOptimize(bytes.data());
    if (!IsPixelMode(mode)) {
      state.PauseTiming();
      changed += ChangedCells(before, encoder.cells());
      before = encoder.cells();
      state.ResumeTiming();
    }
  }
  const auto frames = static_cast<double>(state.iterations());
  state.counters["bytes/frame"] = benchmark::Counter(static_cast<double>(total) / frames);
  state.counters["bytes/s"] = benchmark::Counter(static_cast<double>(total) / frames * kRefreshHz);
  if (!IsPixelMode(mode) && changed != 0) {
    state.counters["changed cells/frame"] =
        benchmark::Counter(static_cast<double>(changed) / frames);
    state.counters["bytes/changed cell"] =
        benchmark::Counter(static_cast<double>(total) / static_cast<double>(changed));
  }
}

// Sixel as it was sent before: the whole image every frame, as large as the
// cells allow (not a whole multiple), whatever changed.
void WholeSixel(benchmark::State& state, TerminalSize size) {
  const Flight& flight = FlightFrames();
  FrameEncoder layout;
  layout.Configure({DrawMode::kSixel, ColorDepth::kTrue}, size);
  const CellRect place = layout.place();
  std::uint32_t w = place.cols * size.cellWidth;
  std::uint32_t h = (w * 3u + 2u) / 4u;
  if (h > place.rows * size.cellHeight) {
    h = place.rows * size.cellHeight;
    w = (h * 4u + 1u) / 3u;
  }
  SixelEncoder sixel;
  std::string bytes;
  std::size_t i = 0;
  std::uint64_t total = 0;
  for (auto _ : state) {
    bytes.clear();
    const std::size_t n = i++ % flight.frames.size();
    sixel.Encode(Pixels(flight.frames[n].data(), pc::kScreenBytes), flight.palettes[n], w, h,
                 bytes);
    total += bytes.size();
    benchmark::DoNotOptimize(bytes.data());
  }
  const auto frames = static_cast<double>(state.iterations());
  state.counters["bytes/frame"] = benchmark::Counter(static_cast<double>(total) / frames);
  state.counters["bytes/s"] = benchmark::Counter(static_cast<double>(total) / frames * kRefreshHz);
}

// Cells of 8 x 16 pixels, as a terminal reports them.
constexpr TerminalSize kSmall{120, 40, 8, 16};
constexpr TerminalSize kLarge{200, 60, 8, 16};

void BM_HalfTruecolor(benchmark::State& state) {
  Encode(state, DrawMode::kHalf, ColorDepth::kTrue, state.range(0) == 0 ? kSmall : kLarge);
}
void BM_Half256(benchmark::State& state) {
  Encode(state, DrawMode::kHalf, ColorDepth::k256, state.range(0) == 0 ? kSmall : kLarge);
}
void BM_Half16(benchmark::State& state) {
  Encode(state, DrawMode::kHalf, ColorDepth::k16, state.range(0) == 0 ? kSmall : kLarge);
}
void BM_QuadrantTruecolor(benchmark::State& state) {
  Encode(state, DrawMode::kQuadrant, ColorDepth::kTrue, state.range(0) == 0 ? kSmall : kLarge);
}
void BM_Sixel(benchmark::State& state) {
  Encode(state, DrawMode::kSixel, ColorDepth::kTrue, state.range(0) == 0 ? kSmall : kLarge);
}
void BM_SixelWholeImageAsBefore(benchmark::State& state) {
  WholeSixel(state, state.range(0) == 0 ? kSmall : kLarge);
}
void BM_Kitty(benchmark::State& state) {
  Encode(state, DrawMode::kKitty, ColorDepth::kTrue, state.range(0) == 0 ? kSmall : kLarge);
}
// Argument 0: 120 x 40 cells; 1: 200 x 60.
BENCHMARK(BM_HalfTruecolor)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Half256)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Half16)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QuadrantTruecolor)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Sixel)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SixelWholeImageAsBefore)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Kitty)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
