// The headless process as a whole, started with posix_spawn:
//  - FirstFrame: wall time of a whole `--headless --frames 1` run (start-up,
//    one presented frame, shutdown), an upper bound on exec to first frame;
//    counters median_ms and worst_ms over the iterations;
//  - PeakRss/N: peak resident set of `--headless --frames N` (peak_rss_kib);
//  - MillionFrames: wall time and peak resident set of `--headless --frames
//    1000000`.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bench/spawn.h"

namespace {

void FirstFrame(benchmark::State& state) {
  std::vector<double> times;
  for (auto _ : state) {
    const SpawnedRun run = SpawnVorlund({"--headless", "--frames", "1"});
    if (!run.ok) {
      state.SkipWithError("vorlund failed");
      break;
    }
    state.SetIterationTime(run.seconds);
    times.push_back(run.seconds);
  }
  if (times.empty()) return;
  std::sort(times.begin(), times.end());
  state.counters["median_ms"] = times[times.size() / 2] * 1e3;
  state.counters["worst_ms"] = times.back() * 1e3;
}
BENCHMARK(FirstFrame)->Iterations(50)->UseManualTime()->Unit(benchmark::kMillisecond);

void Frames(benchmark::State& state) {
  const std::string frames = std::to_string(state.range(0));
  long rss = 0;
  for (auto _ : state) {
    const SpawnedRun run = SpawnVorlund({"--headless", "--frames", frames});
    if (!run.ok) {
      state.SkipWithError("vorlund failed");
      break;
    }
    state.SetIterationTime(run.seconds);
    rss = std::max(rss, run.maxRssKib);
  }
  state.counters["peak_rss_kib"] = static_cast<double>(rss);
  state.counters["frames_per_second"] = benchmark::Counter(
      static_cast<double>(state.range(0)) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate);
}
BENCHMARK(Frames)->Name("PeakRss")->Arg(10'000)->Iterations(3)->UseManualTime()->Unit(
    benchmark::kMillisecond);
BENCHMARK(Frames)
    ->Name("MillionFrames")
    ->Arg(1'000'000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
