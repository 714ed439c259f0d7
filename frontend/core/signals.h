// SIGINT and SIGTERM end a run promptly: the handler only notes the signal and
// the front end stops at its next step, with its captures finished. SIGPIPE is
// ignored so that a closed pipe on standard output is an ordinary write error.
#pragma once

namespace host {

void InstallSignalHandlers();
// The signal that arrived, or 0.
int PendingSignal();
// The exit code for a signal: 128 + its number.
int SignalExitCode(int signal);

}  // namespace host
