#include "frontend/terminal/tty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>

#include "frontend/terminal/key_decoder.h"

namespace host::term {
namespace {

// Entering: the alternate screen, cursor hidden, autowrap off, then the kitty
// keyboard flags (kept per screen by kitty) and the queries.
constexpr std::string_view kEnter = "\x1b[?1049h\x1b[?25l\x1b[?7l";
// Leaving, in reverse: flags popped on the alternate screen, colours reset,
// autowrap and cursor back, the normal screen.
constexpr std::string_view kLeave = "\x1b[<u\x1b[0m\x1b[?7h\x1b[?25h\x1b[?1049l";
// Ends a sequence or image that was cut off: CAN, then ST for a DCS or APC,
// and the synchronized update it was in.
constexpr std::string_view kCancel = "\x18\x1b\\\x1b[?2026l";

volatile std::sig_atomic_t pendingSignal = 0;
volatile std::sig_atomic_t pendingStop = 0;
volatile std::sig_atomic_t continued = 0;
volatile std::sig_atomic_t resized = 0;
// A signal to end or stop came since Settle() began.
volatile std::sig_atomic_t interrupted = 0;
int wakeRead = -1;
int wakeWrite = -1;
TtySession* active = nullptr;

constexpr std::array<int, 6> kSignals = {SIGINT, SIGTERM, SIGHUP, SIGTSTP, SIGCONT, SIGWINCH};
std::array<struct sigaction, kSignals.size()> previous{};

void Wake() {
  const int saved = errno;
  const char byte = 0;
  [[maybe_unused]] const ssize_t n = write(wakeWrite, &byte, 1);
  errno = saved;
}

// Of internal linkage (not extern "C"), so that it is never taken for the
// program's own handler of the same name.
void NoteTtySignal(int signal) {
  switch (signal) {
    case SIGTSTP:
      pendingStop = 1;
      interrupted = 1;
      break;
    case SIGCONT:
      continued = 1;
      break;
    case SIGWINCH:
      resized = 1;
      break;
    default: {
      pendingSignal = signal;
      interrupted = 1;
      // The program's own handler takes note too.
      for (std::size_t i = 0; i < kSignals.size(); ++i) {
        const struct sigaction& before = previous[i];
        if (kSignals[i] != signal || (before.sa_flags & SA_SIGINFO) != 0) continue;
        if (before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN) before.sa_handler(signal);
      }
      break;
    }
  }
  Wake();
}

void RestoreAtExit() {
  if (active != nullptr) active->Restore(true);
}

// Empties the pipe that the signal handlers write to, to wake a poll.
void DrainWakes() {
  char drain[64];
  while (read(wakeRead, drain, sizeof drain) > 0) {
  }
}

termios RawOf(const termios& modes) {
  termios raw = modes;
  cfmakeraw(&raw);
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  return raw;
}

void WriteAll(int fd, std::string_view bytes) {
  // Blocking for the few bytes of the mode changes; a terminal that takes
  // nothing for 200 ms is given up on.
  std::size_t done = 0;
  int waits = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN && waits < 20) {
      ++waits;
      pollfd out{fd, POLLOUT, 0};
      poll(&out, 1, 10);
    } else {
      return;
    }
  }
}

}  // namespace

Result<std::unique_ptr<TtySession>> TtySession::Open() {
  if (active != nullptr) return Error{kExitNoDisplay, "the terminal is already in use"};
  const int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    return Error{kExitNoDisplay,
                 std::string("cannot open the terminal /dev/tty: ") + std::strerror(errno)};
  }
  std::unique_ptr<TtySession> session(new TtySession);
  session->fd_ = fd;
  if (tcgetattr(fd, &session->saved_) != 0) {
    return Error{kExitNoDisplay,
                 std::string("/dev/tty is not a terminal: ") + std::strerror(errno)};
  }
  if (wakeRead < 0) {
    int fds[2];
    if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) {
      return Error{kExitNoDisplay, std::string("cannot make a pipe: ") + std::strerror(errno)};
    }
    wakeRead = fds[0];
    wakeWrite = fds[1];
  }
  static bool hooked = false;
  if (!hooked) {
    std::atexit(RestoreAtExit);
    hooked = true;
  }
  active = session.get();
  return session;
}

Status TtySession::Take() {
  if (active_) return {};
  const char* refused = "cannot put the terminal into raw mode";
  if (tcgetattr(fd_, &saved_) != 0) return Error::NoDisplay(refused);
  Catch();
  if (!Enter()) {
    Release();
    return Error::NoDisplay(refused);
  }
  WriteAll(fd_, kKeyboardQuery);
  return {};
}

void TtySession::Catch() {
  if (caught_) return;
  pendingSignal = 0;
  pendingStop = 0;
  continued = 0;
  resized = 0;
  struct sigaction action {};
  action.sa_handler = NoteTtySignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < kSignals.size(); ++i) {
    sigaction(kSignals[i], &action, &previous[i]);
  }
  caught_ = true;
}

void TtySession::Release() {
  if (!caught_) return;
  for (std::size_t i = 0; i < kSignals.size(); ++i) sigaction(kSignals[i], &previous[i], nullptr);
  caught_ = false;
}

TtySession::~TtySession() {
  Restore();
  if (active == this) active = nullptr;
  if (fd_ >= 0) close(fd_);
}

bool TtySession::Enter() {
  const termios raw = RawOf(saved_);
  if (tcsetattr(fd_, TCSANOW, &raw) != 0) return false;
  active_ = true;
  WriteAll(fd_, kEnter);
  return true;
}

void TtySession::Leave(bool cut) {
  if (!active_) return;
  active_ = false;
  if (cut) WriteAll(fd_, kCancel);
  WriteAll(fd_, kLeave);
  // TCSAFLUSH: keys typed but not read are not left for the shell.
  tcsetattr(fd_, TCSAFLUSH, &saved_);
}

void TtySession::Restore(bool cut) {
  Leave(cut);
  Release();
}

bool TtySession::Suspend() {
  if (pendingSignal != 0) return false;
  Leave();
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  struct sigaction ours {};
  sigaction(SIGTSTP, &stop, &ours);
  // As the terminal itself does for Ctrl+Z outside raw mode: the whole
  // foreground job stops (a shell script that started us too); here until continued.
  kill(0, SIGTSTP);
  sigaction(SIGTSTP, &ours, nullptr);
  pendingStop = 0;
  continued = 0;
  if (tcgetattr(fd_, &saved_) != 0) return false;  // the shell may have changed the modes meanwhile
  if (!Enter()) return false;
  WriteAll(fd_, kKeyboardQuery);
  return true;
}

void TtySession::Settle(std::uint64_t deadlineNs,
                        const std::function<bool(std::string_view)>& owing) {
  interrupted = 0;
  while (interrupted == 0) {
    const std::uint64_t now = MonotonicNs();
    if (now >= deadlineNs) return;
    std::array<pollfd, 2> fds{{{fd_, POLLIN, 0}, {wakeRead, POLLIN, 0}}};
    const int ready =
        poll(fds.data(), fds.size(), static_cast<int>((deadlineNs - now + 999'999u) / 1'000'000u));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return;
    // A wake left from before, or a signal now (seen above).
    if ((fds[1].revents & POLLIN) != 0) DrainWakes();
    if ((fds[0].revents & POLLIN) != 0) {
      char bytes[4096];
      const ssize_t got = read(fd_, bytes, sizeof bytes);
      if (got < 0 && (errno == EAGAIN || errno == EINTR)) continue;
      if (got <= 0 || !owing(std::string_view(bytes, static_cast<std::size_t>(got)))) return;
    } else if ((fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
      return;
    }
  }
}

void TtySession::Continued() {
  termios now{};
  if (tcgetattr(fd_, &now) != 0) return;
  // Modes other than ours: the shell's, put back while it had the terminal
  // (bash does so when a job stops), and the ones to give back at the end.
  const termios raw = RawOf(saved_);
  if (!active_ || now.c_iflag != raw.c_iflag || now.c_oflag != raw.c_oflag ||
      now.c_cflag != raw.c_cflag || now.c_lflag != raw.c_lflag) {
    saved_ = now;
  }
  Enter();
}

TerminalSize TtySession::Size() const {
  TerminalSize size;
  winsize ws{};
  if (ioctl(fd_, TIOCGWINSZ, &ws) == 0) {
    size.cols = ws.ws_col;
    size.rows = ws.ws_row;
    if (ws.ws_col != 0 && ws.ws_row != 0 && ws.ws_xpixel != 0 && ws.ws_ypixel != 0) {
      size.cellWidth = ws.ws_xpixel / ws.ws_col;
      size.cellHeight = ws.ws_ypixel / ws.ws_row;
    }
  }
  return size;
}

TtySession::Events TtySession::Wait(std::uint64_t deadlineNs, FrameWriter& writer,
                                    std::string& input) {
  Events events;
  for (;;) {
    if (pendingSignal != 0) {
      events.signal = pendingSignal;
      return events;
    }
    if (pendingStop != 0) {
      events.stop = true;
      return events;
    }
    if (continued != 0) {
      continued = 0;
      Continued();
      events.resumed = true;
    }
    if (resized != 0) {
      resized = 0;
      events.resized = true;
    }
    if (!writer.Flush()) {
      events.lost = true;
      return events;
    }
    if (events.resized || events.resumed) return events;
    // Once the deadline has passed, one look that does not wait: what the
    // terminal already sent is still read.
    const std::uint64_t now = MonotonicNs();
    const bool due = now >= deadlineNs;
    std::array<pollfd, 2> fds{
        {{fd_, static_cast<short>(POLLIN | (writer.pending() ? POLLOUT : 0)), 0},
         {wakeRead, POLLIN, 0}}};
    const auto timeoutMs = due ? 0 : static_cast<int>((deadlineNs - now + 999'999u) / 1'000'000u);
    const int ready = poll(fds.data(), fds.size(), timeoutMs);
    if (ready < 0) continue;  // EINTR: a signal, seen above
    if (ready == 0 && due) return events;
    if ((fds[1].revents & POLLIN) != 0) DrainWakes();
    if ((fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0 && (fds[0].revents & POLLIN) == 0) {
      events.lost = true;
      return events;
    }
    if ((fds[0].revents & POLLIN) != 0) {
      // One bounded piece a call: the caller decodes it before reading on.
      char buffer[4096];
      const ssize_t n = read(fd_, buffer, sizeof buffer);
      if (n > 0) {
        input.append(buffer, static_cast<std::size_t>(n));
        return events;
      }
      if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
        events.lost = true;
        return events;
      }
    }
    if (due) return events;
  }
}

}  // namespace host::term
