// Export speed: the headless program run as a user runs it, recording to a
// file, timed from start to the finished file. Reported as presented frames
// per second (fps counter).
//   one revolution (126 frames) to GIF; 10 s of flight (701 frames) to MP4 and AVI
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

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
  const std::string count = std::to_string(frames);
  std::vector<const char*> argv = {VORLUND_BINARY, "--headless", "--frames", count.c_str(),
                                   "--record",     path.c_str(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  for (auto _ : state) {
    pid_t pid = 0;
    if (posix_spawn(&pid, VORLUND_BINARY, &actions, nullptr, const_cast<char**>(argv.data()),
                    environ) != 0) {
      state.SkipWithError("cannot start vorlund");
      break;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("vorlund failed");
      break;
    }
  }
  posix_spawn_file_actions_destroy(&actions);
  state.counters["fps"] = benchmark::Counter(static_cast<double>(frames) * state.iterations(),
                                             benchmark::Counter::kIsRate);
  std::remove(path.c_str());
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

BENCHMARK(CaptureGifRevolution)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CaptureMp4TenSeconds)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CaptureAviTenSeconds)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CaptureMkvTenSeconds)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
