/*
 * Keeps the latest SIGINT or SIGTERM number in one flag that is not cleared after reading.
 */
#include "frontend/core/signals.h"

#include <csignal>

namespace host {
namespace {

volatile std::sig_atomic_t pendingSignal = 0;

extern "C" void NoteSignal(int signal) {
  pendingSignal = signal;
}

}  // namespace

void InstallSignalHandlers() {
  // Zero flags leave out SA_RESTART, so an interrupted blocking call can return with EINTR.
  struct sigaction action {};
  action.sa_handler = NoteSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  std::signal(SIGPIPE, SIG_IGN);
}

int PendingSignal() {
  return pendingSignal;
}

int SignalExitCode(int signal) {
  return 128 + signal;
}

}  // namespace host
