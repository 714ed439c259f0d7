#include "frontend/platform/signals.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>

namespace host {
namespace {

volatile std::sig_atomic_t pendingSignal = 0;
int watchdogWrite = -1;  // the watchdog's pipe, once it runs

extern "C" void NoteSignal(int signal) {
  // The first one counts: it is the reason the run ends.
  if (pendingSignal != 0) return;
  pendingSignal = signal;
  if (watchdogWrite >= 0) {
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(watchdogWrite, &byte, 1);
    errno = saved;
  }
}

struct Watchdog {
  int readFd;
  std::uint64_t graceNs;
  void (*late)(int signal);
};
Watchdog watchdog{};

extern "C" void* RunWatchdog(void* /*unused*/) {
  char byte = 0;
  for (;;) {
    const ssize_t n = read(watchdog.readFd, &byte, 1);
    if (n == 1) break;
    if (n < 0 && errno == EINTR) continue;
    return nullptr;
  }
  timespec grace{static_cast<time_t>(watchdog.graceNs / 1'000'000'000u),
                 static_cast<long>(watchdog.graceNs % 1'000'000'000u)};
  while (nanosleep(&grace, &grace) != 0 && errno == EINTR) {
  }
  watchdog.late(pendingSignal);
  return nullptr;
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

Status StartSignalWatchdog(std::uint64_t graceNs, void (*late)(int signal)) {
  if (watchdogWrite >= 0) return {};
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return Error::System(errno, kExitInternal);
  fcntl(fds[1], F_SETFL, O_NONBLOCK);
  watchdog = {fds[0], graceNs, late};
  // The thread takes no signal: they stay the main thread's to note.
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  pthread_t thread{};
  const int started = pthread_create(&thread, nullptr, RunWatchdog, nullptr);
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  if (started != 0) {
    close(fds[0]);
    close(fds[1]);
    return Error::System(started, kExitInternal);
  }
  pthread_detach(thread);
  watchdogWrite = fds[1];
  // A signal that came before the watchdog ran.
  if (pendingSignal != 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(watchdogWrite, &byte, 1);
  }
  return {};
}

bool EndedBySignal(int exitCode) {
  const int signal = PendingSignal();
  return signal != 0 && exitCode == SignalExitCode(signal);
}

}  // namespace host
