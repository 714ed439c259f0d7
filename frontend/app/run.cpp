#include "frontend/app/run.h"

#include <cerrno>
#include <cstring>
#include <new>

#include "driver/program.h"
#include "driver/reset.h"
#include "frontend/platform/exit_codes.h"

namespace host {
namespace {

// Runs `step` for the host, then for each part, until one refuses.
template <typename Step>
Status Ready(ComposedHost& host, Status hostReady, Step step) {
  if (!hostReady.ok()) return hostReady;
  for (Part* part : host.parts()) {
    if (Status ready = step(*part); !ready.ok()) return ready;
  }
  return {};
}

}  // namespace

int RunProgram(ComposedHost& host, const pc::BootConfig& config) {
  // Everything that can be refused is checked before anything is made.
  Status ready = Ready(host, host.Prepare(), [](Part& part) { return part.Prepare(); });
  if (ready.ok()) {
    ready = Ready(host, host.Open(), [](Part& part) { return part.Open(); });
    if (!ready.ok()) host.Abandon();
  }
  if (!ready.ok()) {
    if (!ready.message().empty()) Report(ready.message());
    return ready.exitCode();
  }
  SetRunningHost(&host);
  for (;;) {
    try {
      // A PC booted again runs the program as loaded, not as it was left.
      ResetProgram();
      pc::Boot(host, config);
      ProgramMain();
    } catch (const RunEnded& end) {
      if (end.kind == RunEnded::Kind::kRestart) continue;
      const int exitCode = FinishRun(host, end.exitCode, end.message);
      SetRunningHost(nullptr);
      return exitCode;
    } catch (const std::bad_alloc&) {
      // Memory that no output could have guarded (the PC's own) could not be
      // had: what the outputs hold so far is finished, as at any other end.
      const int exitCode =
          FinishRun(host, kExitInternal, std::string("cannot go on: ") + std::strerror(ENOMEM));
      SetRunningHost(nullptr);
      return exitCode;
    }
  }
}

}  // namespace host
