#include "frontend/platform/signals.h"

#include <csignal>

namespace host {
namespace {

volatile std::sig_atomic_t pendingSignal = 0;

extern "C" void NoteSignal(int signal) {
  // The first one counts: it is the reason the run ends.
  if (pendingSignal == 0) pendingSignal = signal;
}

// The signals whose default would end the process from outside it, leaving a
// recording unfinished and its temporary file behind.
constexpr int kEndingSignals[] = {SIGHUP,  SIGINT,    SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2,
                                  SIGALRM, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGXCPU};

}  // namespace

void InstallSignalHandlers() {
  struct sigaction action {};
  action.sa_handler = NoteSignal;
  sigemptyset(&action.sa_mask);
  for (const int signal : kEndingSignals) sigaction(signal, &action, nullptr);
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) sigaction(signal, &action, nullptr);
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
}

int PendingSignal() {
  return pendingSignal;
}

int SignalExitCode(int signal) {
  return 128 + signal;
}

bool EndedBySignal(int exitCode) {
  const int signal = PendingSignal();
  return signal != 0 && exitCode == SignalExitCode(signal);
}

}  // namespace host
