// Export speed: the headless program run as a user runs it, recording to a
// file, timed from start to the finished file. Reported as presented frames
// per second (fps counter) and as seconds of flight per second (realtime).
//   one revolution (126 frames) to GIF; 10 s of flight (701 frames) to MP4, AVI and MKV;
//   4 s (281 frames) at 1080p60 to MP4 and WebM, and 2 s (141 frames) with
//   --record-preset upload (4K60) to MP4
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/spawn.h"

namespace {

std::string ScratchDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/vorlund-bench-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  return pattern;
}

void Export(benchmark::State& state, const char* extension, int frames,
            std::vector<std::string> more = {}) {
  const std::string dir = ScratchDir();
  const std::string path = dir + "/flight." + extension;
  std::vector<std::string> args = {"--headless", "--frames", std::to_string(frames), "--record",
                                   path};
  args.insert(args.end(), more.begin(), more.end());
  for (auto _ : state) {
    const SpawnedRun run = SpawnVorlund(args);
    if (!run.ok) {
      state.SkipWithError("vorlund failed");
      break;
    }
    state.SetIterationTime(run.seconds);
    std::remove(path.c_str());
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(frames) * state.iterations(),
                                             benchmark::Counter::kIsRate);
  // 70.086 frames are a second of flight.
  state.counters["realtime"] = benchmark::Counter(
      static_cast<double>(frames) * 1'796 / 125'875 * static_cast<double>(state.iterations()),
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

void CaptureMp4At1080p60(benchmark::State& state) {
  Export(state, "mp4", 281, {"--record-size", "1080p", "--record-fps", "60"});
}
void CaptureWebmAt1080p60(benchmark::State& state) {
  Export(state, "webm", 281, {"--record-size", "1080p", "--record-fps", "60"});
}
void CaptureMp4Upload4k60(benchmark::State& state) {
  Export(state, "mp4", 141, {"--record-preset", "upload"});
}

BENCHMARK(CaptureMp4At1080p60)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(CaptureWebmAt1080p60)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(CaptureMp4Upload4k60)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(CaptureGifRevolution)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(CaptureMp4TenSeconds)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(CaptureAviTenSeconds)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(CaptureMkvTenSeconds)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
