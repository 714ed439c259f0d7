// Export speed: the headless program run as a user runs it, recording to a
// file, timed from start to the finished file. Reported as presented frames
// per second (fps counter).
//   one revolution (126 frames) to GIF; 10 s of flight (701 frames) to MP4, AVI and MKV
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/spawn.h"

namespace {

std::string ScratchDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/vorlund-bench-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  return pattern;
}

void Export(benchmark::State& state, const char* extension, int frames) {
  const std::string dir = ScratchDir();
  const std::string path = dir + "/flight." + extension;
  for (auto _ : state) {
    const SpawnedRun run =
        SpawnVorlund({"--headless", "--frames", std::to_string(frames), "--record", path});
    if (!run.ok) {
      state.SkipWithError("vorlund failed");
      break;
    }
    state.SetIterationTime(run.seconds);
    std::remove(path.c_str());
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(frames) * state.iterations(),
                                             benchmark::Counter::kIsRate);
  rmdir(dir.c_str());
}

void CaptureGifRevolution(benchmark::State& state) {
  Export(state, "gif", 126);
}
void CaptureMp4TenSeconds(benchmark::State& state) {
  Export(state, "mp4", 701);
}
void CaptureAviTenSeconds(benchmark::State& state) {
  Export(state, "avi", 701);
}
void CaptureMkvTenSeconds(benchmark::State& state) {
  Export(state, "mkv", 701);
}

BENCHMARK(CaptureGifRevolution)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(CaptureMp4TenSeconds)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(CaptureAviTenSeconds)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(CaptureMkvTenSeconds)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
