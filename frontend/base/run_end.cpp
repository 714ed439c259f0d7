#include "frontend/base/run_end.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "frontend/base/status_line.h"

namespace host {
namespace {

std::atomic<ComposedHost*> running = nullptr;  // for EndRunNow
// Whichever thread finishes the run first does it alone.
std::atomic<bool> finishing = false;

int FinishClaimed(ComposedHost& host, int exitCode, const std::string& message) {
  if (!message.empty()) Report(message);
  const Request finished = host.Finish(exitCode);
  if (!finished.message.empty()) Report(finished.message);
  if (finished.ends()) exitCode = finished.exitCode;
  for (Part* part : host.parts()) {
    const Request request = part->Finish(exitCode);
    if (!request.message.empty()) Report(request.message);
    if (request.ends()) exitCode = request.exitCode;
  }
  return exitCode;
}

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
    for (;;) pause();
  }
  return FinishClaimed(host, exitCode, message);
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
  exitCode = FinishClaimed(*host, exitCode, {});
  // The run's thread may hold standard output's lock (stuck in the middle of
  // a write): what it holds stays unwritten.
  std::fflush(stderr);
  std::_Exit(exitCode);
}

}  // namespace host
