#include "frontend/base/run_end.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "frontend/base/composed_host.h"
#include "frontend/base/status_line.h"
#include "frontend/platform/process.h"

namespace host {
namespace {

std::atomic<ComposedHost*> running = nullptr;  // for EndRunNow
// Whichever thread finishes the run first does it alone.
std::atomic<bool> finishing = false;

}  // namespace

void Report(const std::string& message) {
  // One line a note: "vorlund: " before each.
  if (message.empty()) return;
  ClearStatusLine();
  std::size_t start = 0;
  while (start <= message.size()) {
    std::size_t end = message.find('\n', start);
    if (end == std::string::npos) end = message.size();
    std::fprintf(stderr, "vorlund: %.*s\n", static_cast<int>(end - start), message.data() + start);
    start = end + 1;
  }
}

int FinishRun(ComposedHost& host, int exitCode, const std::string& message) {
  if (finishing.exchange(true)) {
    // Another thread is finishing the run and will end the process.
    WaitForTheEnd();
  }
  return host.Conclude(exitCode, message);
}

void SetRunningHost(ComposedHost* host) {
  running = host;
  finishing = false;
}

void EndRunNow(int exitCode, const std::string& message) {
  if (ComposedHost* host = running.load(); host != nullptr) {
    exitCode = FinishRun(*host, exitCode, message);
  } else if (!message.empty()) {
    Report(message);
  }
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(exitCode);
}

void EndRunFromAnotherThread(int exitCode) {
  ComposedHost* host = running.load();
  if (host == nullptr || finishing.exchange(true)) return;
  exitCode = host->Conclude(exitCode, {});
  // The run's thread may hold standard output's lock (stuck in the middle of
  // a write): what it holds stays unwritten.
  std::fflush(stderr);
  std::_Exit(exitCode);
}

}  // namespace host
