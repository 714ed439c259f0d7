// The whole headless frame loop, as the driver runs it: pulse step and logo
// ramp, the retrace wait (a jump of virtual time), camera, render, ShowBuffer,
// the restore copy and the Esc test. The host's Idle returns at once.
#include <benchmark/benchmark.h>

#include "driver/globals.h"
#include "driver/program.h"
#include "pc/machine.h"
#include "terrain/random.h"

namespace {

class BenchHost : public pc::Host {
 public:
  void Idle(std::uint64_t /*deadlineNs*/) override {}
  void VideoBlockWritten(const pc::Screen& /*screen*/) override { ++frames; }
  void WaitingForKeystroke() override {}
  int WriteStandardOutput(const std::uint8_t* /*data*/, std::size_t /*size*/) override { return 0; }
  void WriteStandardError(const std::uint8_t* /*data*/, std::size_t /*size*/) override {}
  [[noreturn]] void PowerOff(int /*exitCode*/) override { std::abort(); }
  std::uint64_t frames = 0;
};

// The state the start-up leaves, from the first random state of a run.
void StartFlight(BenchHost& host) {
  pc::Boot(host, pc::BootConfig{});
  randomSeed = 0;
  cameraAngle = 0.0;
  StartUp();
}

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
