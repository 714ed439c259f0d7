// How a native run ends: the one place the program throws. A run ends when
// the program powers the PC off, or a part (or the host) asks to or fails:
// the host unwinds the program's stack from within its call from the PC
// (UnwindRun, with a RunEnded), up to the run loop (RunProgram, in app/),
// which finishes the host and its parts. A part that asks for a restart
// unwinds it the same way, and the run loop boots a fresh PC and runs the
// program again. The program has no way to return an error of its own from
// deep within its loops, so a value cannot carry these ends; only the top of
// the run prints their reasons.
//
// Everywhere else a failure is a value (platform/result.h), and nothing else
// is thrown. A front end in a module unwinds its own stack the same way, with
// the same UnwindRun, to its table's function, which returns the end as an
// outcome (player/front_end_module.h); the host here then unwinds its side,
// so that nothing is thrown across the table. (A call of the host's that the
// module made ends the run the same way: app/module_host.cpp keeps that
// unwinding while the module returns, and resumes it on this side.) The page,
// built without exceptions, ends a run by returning: ComposedHost::End.
#pragma once

#include <cstdint>
#include <string>

namespace host {

class ComposedHost;

// What unwinds the program's stack.
struct RunEnded {
  enum class Kind : std::uint8_t {
    kEnd,      // the run ends with `exitCode`, `message` its reason (or empty)
    kRestart,  // a fresh PC boots and the program runs again
    kUnwound,  // in a module: a call of the host's ended the run, which the host knows how
  };
  Kind kind = Kind::kEnd;
  int exitCode = 0;
  std::string message;  // one line naming the reason, or empty
};

#if defined(__cpp_exceptions)
// The one throw: unwinds to the run loop (or a module's table function).
[[noreturn]] inline void UnwindRun(RunEnded ending) {
  throw ending;
}
#endif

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
