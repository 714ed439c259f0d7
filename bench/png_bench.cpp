// One --capture frame: the DAC expanded to 8 bits and graphics memory written
// as an indexed PNG file (temporary file, then rename), as every presented
// frame is written in a capture run. The frame is the flight's frame 100 as
// the program presented it: landscape, logo and the palette of that frame.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "bench/bench_host.h"
#include "frontend/capture/frame_capture.h"

namespace {

constexpr std::uint64_t kFrame = 100;

void BM_PngCaptureFrame(benchmark::State& state) {
  char dir[] = "/tmp/vorlund-bench-XXXXXX";
  if (mkdtemp(dir) == nullptr) {
    state.SkipWithError("no temporary folder");
    return;
  }
  host::capture::FrameCapture capture;
  if (const host::Status status = capture.Open(dir); !status.ok()) {
    state.SkipWithError(status.message().c_str());
    return;
  }
  BenchHost host;
  StartFlight(host);
  while (host.frames < kFrame) RunFrame();
  for (auto _ : state) {
    if (const host::Status status = capture.Write(kFrame, *host.screen); !status.ok()) {
      state.SkipWithError(status.message().c_str());
    }
  }
  std::remove((std::string(dir) + "/" + host::capture::FrameCapture::FrameName(kFrame)).c_str());
  rmdir(dir);
}
BENCHMARK(BM_PngCaptureFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
