// Every signal that a user or the system sends to end a run (SIGHUP when the
// terminal closes, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM,
// SIGXCPU, the real-time signals, ...) ends it promptly and cleanly: the
// handler only notes the signal and the front end stops at its next step with
// its recordings finished, then exits with 128 + the signal. SIGPIPE and SIGXFSZ
// are ignored, so that a closed pipe or the file-size limit is an ordinary
// write error. Faults of the process itself (SIGSEGV, SIGBUS, SIGABRT, ...)
// keep their default.
#pragma once

namespace host {

void InstallSignalHandlers();
// The signal that arrived, or 0.
int PendingSignal();
// The exit code for a signal: 128 + its number.
int SignalExitCode(int signal);
// Whether `exitCode` is that of the signal that arrived: the run was ended by
// it, so a recording left without a frame does not change the exit code.
bool EndedBySignal(int exitCode);

}  // namespace host
