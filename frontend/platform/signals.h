// Every signal that a user or the system sends to end a run (SIGHUP when the
// terminal closes, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM,
// SIGXCPU, the real-time signals, ...) ends it promptly and cleanly: the
// handler only notes the signal and the front end stops at its next step with
// its recordings finished, then exits with 128 + the signal. SIGPIPE and SIGXFSZ
// are ignored, so that a closed pipe or the file-size limit is an ordinary
// write error. Faults of the process itself (SIGSEGV, SIGBUS, SIGABRT, ...)
// keep their default.
//
// A front end whose thread can be stuck where no signal reaches it (inside a
// display library, waiting on a display server that no longer answers) also
// starts a watchdog: should the run not have ended a moment after a signal,
// the watchdog ends it from its own thread.
#pragma once

#include <cstdint>

#include "frontend/platform/result.h"

namespace host {

void InstallSignalHandlers();
// The signal that arrived, or 0.
int PendingSignal();
// The exit code for a signal: 128 + its number.
int SignalExitCode(int signal);
// Whether `exitCode` is that of the signal that arrived: the run was ended by
// it, so a recording left without a frame does not change the exit code.
bool EndedBySignal(int exitCode);
// Starts a thread that, `graceNs` after the first ending signal, calls
// `late` with it unless the process has ended by then. A failure when no
// thread could be had (the run may go on without).
Status StartSignalWatchdog(std::uint64_t graceNs, void (*late)(int signal));

}  // namespace host
