// The controlling terminal: Open() finds /dev/tty, and Take() takes it over
// for as long as the picture is shown: raw mode (no echo, no line editing, no
// signals from keys: Ctrl+C is a key), the alternate screen, the cursor
// hidden, autowrap off, and the kitty keyboard flags pushed. Restore() gives
// all of it back exactly as it was (the saved termios, the normal screen, the
// cursor) and runs on every way out: the front end's end, the destructor,
// exit() (an atexit hook), a failed write or a lost terminal.
//
// While taken, signals only take note and wake Wait() (a handler that was
// there before still runs too): SIGINT, SIGTERM and SIGHUP are
// reported so that the run ends (restored, exit code 128 + signal); SIGTSTP
// is reported as `stop`, so that the front end settles the terminal first and
// then calls Suspend(); SIGWINCH reports `resized`. Continued after a SIGSTOP,
// it enters raw mode and the alternate screen again, keeping the modes a
// shell put back meanwhile as the ones to restore, and reports `resumed`
// (redraw in full, restart the clock from the present).
#pragma once

#include <termios.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "frontend/platform/host_clock.h"
#include "frontend/platform/result.h"
#include "frontend/terminal/frame_writer.h"
#include "frontend/terminal/terminal_layout.h"

namespace host::term {

class TtySession {
 public:
  // Opens /dev/tty (a terminal, not yet taken over), or says why it cannot
  // (exit 4).
  static Result<std::unique_ptr<TtySession>> Open();
  // Takes the terminal over; a failure (exit 4) when it cannot be put into
  // raw mode.
  Status Take();
  bool taken() const { return active_; }
  ~TtySession();
  TtySession(const TtySession&) = delete;
  TtySession& operator=(const TtySession&) = delete;

  int fd() const { return fd_; }
  // The terminal's size now, with its cell size in pixels where it reports one.
  TerminalSize Size() const;

  struct Events {
    bool resized = false;  // a SIGWINCH: query Size() and redraw in full
    bool resumed = false;  // continued after a stop: redraw in full, restart the clock
    bool stop = false;     // a SIGTSTP: settle the terminal, then Suspend()
    int signal = 0;        // SIGINT, SIGTERM or SIGHUP: end the run with 128 + signal
    bool lost = false;     // the terminal has gone (hang-up, read or write error)
  };
  // Waits until `deadlineNs` (CLOCK_MONOTONIC) or until something happens,
  // appending the bytes the terminal sent to `input` and moving `writer`'s
  // pending frame on as the terminal takes it.
  Events Wait(std::uint64_t deadlineNs, FrameWriter& writer, std::string& input);
  // Hands what the terminal sends to `owing` until it says nothing more is
  // owed, or until `deadlineNs`: the wait before the terminal is handed back.
  // A signal to end or stop that comes meanwhile cuts it short, and so does
  // a terminal that has gone, so that the user can always get out.
  void Settle(std::uint64_t deadlineNs, const std::function<bool(std::string_view)>& owing);
  // Ctrl+Z or a SIGTSTP: restores the terminal, stops the process as SIGTSTP
  // would, and takes the terminal over again once continued: true then. False
  // when it did not stop (a signal to end the run came first, which Wait()
  // reports) or the terminal could not be taken again.
  bool Suspend();
  // Gives the terminal back as it was; later calls do nothing until the next
  // Take(). `cut` says a frame was left half sent, whose sequence is
  // cancelled first.
  void Restore(bool cut = false);

 private:
  TtySession() = default;
  bool Enter();
  void Leave(bool cut = false);
  // Continued after a stop that was not ours (SIGSTOP, which cannot be
  // caught): raw mode and the alternate screen again.
  void Continued();
  void Catch();
  void Release();

  int fd_ = -1;
  termios saved_{};
  bool active_ = false;
  bool caught_ = false;  // our signal handlers are in place
};

}  // namespace host::term
