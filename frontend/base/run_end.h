// How a native run ends. A run ends when the program powers the PC off or a
// part (or the host) asks to: the host throws RunEnded from within its call
// from the PC, and the program's stack unwinds to the run loop (RunProgram,
// in app/), which finishes the host and its parts. A part that asks for a
// restart has RestartRequested thrown the same way, and the run loop boots a
// fresh PC and runs the program again. Only the top of the run prints reasons.
//
// This is the one place where exceptions carry anything: everywhere else a
// failure is a value (result.h). A front end in a module unwinds its own
// stack the same way, to its table's function, which returns the request as
// an outcome (player/front_end_module.h); the host here then throws as
// above, so that nothing is thrown across the table. The page, built without
// exceptions, ends a run otherwise: ComposedHost::End.
#pragma once

#include <string>

#include "frontend/base/composed_host.h"

namespace host {

struct RunEnded {
  int exitCode = 0;
  std::string message;  // one line naming the reason, or empty
};
struct RestartRequested {};

// Finishes `host` and then its parts, after reporting `message` (when given):
// returns the exit code as the parts have left it. One thread finishes a
// run: should another be at it already, this waits for it to end the process.
int FinishRun(ComposedHost& host, int exitCode, const std::string& message);

// The run in progress, for EndRunNow; null between runs.
void SetRunningHost(ComposedHost* host);

// For a callback that must not return and cannot be unwound through (a C
// library's error handler): ends the current run as the run loop would, with
// `message` (when given) as its reason, and the process with it.
[[noreturn]] void EndRunNow(int exitCode, const std::string& message);
// The same from another thread, while the run's own is stuck where it cannot
// end the run (a display server that stopped answering): the outputs are
// finished here, and the process ends. Should the run's thread have begun
// to finish already, it is left to it.
void EndRunFromAnotherThread(int exitCode);

// One line on standard error: "vorlund: MESSAGE".
void Report(const std::string& message);

}  // namespace host
