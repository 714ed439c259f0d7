// A run of the program on a native front end, from the first check to the
// exit code: the host and its parts prepare and open their files, the PC
// boots and the program runs until something ends the run (see
// base/run_end.h), and then the host and its parts finish. Only here are
// reasons printed; the caller exits with the code returned. A restart runs
// the program again with its own globals as at its load (ResetProgram).
#pragma once

#include "frontend/base/composed_host.h"
#include "frontend/base/run_end.h"
#include "pc/machine.h"

namespace host {

int RunProgram(ComposedHost& host, const pc::BootConfig& config);

}  // namespace host
