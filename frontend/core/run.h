// A run of the program on a native front end, from the first check to the
// exit code: the host and its parts prepare and open their files, the PC
// boots and the program runs until something ends the run, and then the host
// and its parts finish. Only here are reasons printed; the caller exits with
// the code returned.
//
// A run ends when the program powers the PC off or a part (or the host) asks
// to: the host throws RunEnded from within its call from the PC, and the
// program's stack unwinds to RunProgram. A part that asks for a restart has
// RestartRequested thrown the same way, and RunProgram boots a fresh PC and
// runs the program again, with the program's own globals as at its load
// (ResetProgram).
#pragma once

#include <string>

#include "frontend/core/composed_host.h"
#include "pc/machine.h"

namespace host {

struct RunEnded {
  int exitCode = 0;
  std::string message;  // one line naming the reason, or empty
};
struct RestartRequested {};

int RunProgram(ComposedHost& host, const pc::BootConfig& config);

// For a callback that must not return and cannot be unwound through (a C
// library's error handler): ends the current run as RunProgram would, with
// `message` (when given) as its reason, and the process with it.
[[noreturn]] void EndRunNow(int exitCode, const std::string& message);

// One line on standard error: "vorlund: MESSAGE".
void Report(const std::string& message);

}  // namespace host
