// One --capture frame: the DAC expanded to 8 bits and graphics memory written
// as an indexed PNG file (temporary file, then rename), as every presented
// frame is written in a capture run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "frontend/capture/frame_capture.h"
#include "pc/machine.h"
#include "tests/support/render_scene.h"

namespace {

void BM_PngCaptureFrame(benchmark::State& state) {
  char dir[] = "/tmp/vorlund-bench-XXXXXX";
  if (mkdtemp(dir) == nullptr) {
    state.SkipWithError("no temporary folder");
    return;
  }
  host::FrameCapture capture;
  std::string error;
  if (!capture.Open(dir, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  // A landscape-like picture: the generated height map as palette indices.
  pc::Machine& machine = pc::machine;
  const std::vector<std::uint8_t> landscape = GeneratedLandscape();
  for (std::size_t i = 0; i < 64'000; ++i) machine.video.memory[i] = landscape[i] / 4;
  machine.dac.Load(pc::DefaultPalette());
  for (auto _ : state) {
    if (!capture.Write(1, machine, error)) state.SkipWithError(error.c_str());
  }
  std::remove((std::string(dir) + "/" + host::FrameCapture::FrameName(1)).c_str());
  rmdir(dir);
}
BENCHMARK(BM_PngCaptureFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
