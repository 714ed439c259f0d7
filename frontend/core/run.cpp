#include "frontend/core/run.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "driver/program.h"
#include "driver/reset.h"
#include "frontend/core/exit_codes.h"
#include "frontend/core/status_line.h"

namespace host {
namespace {

ComposedHost* running = nullptr;  // for EndRunNow

// Runs `step` for the host, then for each part, until one refuses.
template <typename Step>
Request Ready(ComposedHost& host, Request hostRequest, Step step) {
  if (hostRequest.ends()) return hostRequest;
  for (Part* part : host.parts()) {
    Request request = step(*part);
    if (request.ends()) return request;
  }
  return {};
}

int Finish(ComposedHost& host, int exitCode, const std::string& message) {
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

int RunProgram(ComposedHost& host, const pc::BootConfig& config) {
  // Everything that can be refused is checked before anything is made.
  Request ready = Ready(host, host.Prepare(), [](Part& part) { return part.Prepare(); });
  if (!ready.ends()) {
    ready = Ready(host, host.Open(), [](Part& part) { return part.Open(); });
    if (ready.ends()) host.Abandon();
  }
  if (ready.ends()) {
    if (!ready.message.empty()) Report(ready.message);
    return ready.exitCode;
  }
  running = &host;
  for (;;) {
    try {
      // A PC booted again runs the program as loaded, not as it was left.
      ResetProgram();
      pc::Boot(host, config);
      ProgramMain();
    } catch (const RunEnded& end) {
      const int exitCode = Finish(host, end.exitCode, end.message);
      running = nullptr;
      return exitCode;
    } catch (const RestartRequested&) {
      continue;
    } catch (const std::bad_alloc&) {
      // Memory that no output could have guarded (the PC's own) could not be
      // had: what the outputs hold so far is finished, as at any other end.
      const int exitCode =
          Finish(host, kExitInternal, std::string("cannot go on: ") + std::strerror(ENOMEM));
      running = nullptr;
      return exitCode;
    }
  }
}

void EndRunNow(int exitCode, const std::string& message) {
  if (running != nullptr) {
    exitCode = Finish(*running, exitCode, message);
  } else if (!message.empty()) {
    Report(message);
  }
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(exitCode);
}

}  // namespace host
