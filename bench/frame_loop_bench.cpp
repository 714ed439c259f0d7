// The whole headless frame loop, as the driver runs it: pulse step and logo
// ramp, the retrace wait (a jump of virtual time), camera, render, ShowBuffer,
// the restore copy and the Esc test. The host's Idle returns at once.
#include <benchmark/benchmark.h>

#include "bench/bench_host.h"

namespace {

void BM_HeadlessFrameLoop(benchmark::State& state) {
  BenchHost host;
  StartFlight(host);
  for (auto _ : state) {
    if (RunFrame()) state.SkipWithError("Esc seen");
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(host.frames));
  state.counters["frames_per_second"] =
      benchmark::Counter(static_cast<double>(host.frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HeadlessFrameLoop);

}  // namespace
