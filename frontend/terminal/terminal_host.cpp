#include "frontend/terminal/terminal_host.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "frontend/core/exit_codes.h"
#include "frontend/core/host_clock.h"
#include "frontend/core/run.h"
#include "frontend/core/signals.h"
#include "frontend/terminal/terminal_detect.h"

extern char** environ;

namespace host {
namespace {

// Shown over the picture while paused: cursor home, reverse video.
constexpr char kPausedLabel[] = "\x1b[H\x1b[0;7m Paused \x1b[0m";

}  // namespace

TerminalHost::TerminalHost(const Options& options)
    : RealTimeHost({options.paused, options.speed, options.startAt},
                   FrameCache::Compare::kVersions),
      options_(options),
      standard_(options, *this) {
  Add(player());
  SetOutputs(&standard_.outputs);
}

Request TerminalHost::Prepare() {
  std::string error;
  tty_ = term::TtySession::Open(error);
  if (!tty_) return Request::End(kExitNoDisplay, error);
  choice_ =
      term::Resolve(options_.terminalMode, options_.terminalColors, term::DetectTerminal(environ));
  return {};
}

Request TerminalHost::Finish(int /*exitCode*/) {
  GiveBack();
  return {};
}

void TerminalHost::TakeScreen() {
  if (tty_->taken()) return;
  if (!tty_->Take()) End(kExitNoDisplay, "cannot put the terminal into raw mode");
  HoldNotes();
  writer_ = std::make_unique<term::FrameWriter>(tty_->fd());
  decoder_ = term::KeyDecoder{};
  encoder_.Configure(choice_, tty_->Size());
}

void TerminalHost::GiveBack() {
  if (!tty_ || !tty_->taken()) return;
  bool cut = false;
  if (writer_) {
    writer_->Drain(200);
    cut = writer_->pending();
  }
  tty_->Restore(cut);
  writer_.reset();
  ReleaseNotes();
}

void TerminalHost::HoldNotes() {
  if (isatty(STDERR_FILENO) == 0) return;
  const int notes = memfd_create("vorlund-notes", MFD_CLOEXEC);
  if (notes < 0) return;
  std::fflush(stderr);
  stderrSaved_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  if (stderrSaved_ < 0 || dup2(notes, STDERR_FILENO) < 0) {
    if (stderrSaved_ >= 0) close(stderrSaved_);
    stderrSaved_ = -1;
    close(notes);
    return;
  }
  notes_ = notes;
}

void TerminalHost::ReleaseNotes() {
  if (notes_ < 0) return;
  std::fflush(stderr);
  dup2(stderrSaved_, STDERR_FILENO);
  close(stderrSaved_);
  stderrSaved_ = -1;
  char buffer[4096];
  off_t at = 0;
  for (;;) {
    const ssize_t n = pread(notes_, buffer, sizeof buffer, at);
    if (n <= 0) break;
    at += n;
    for (ssize_t done = 0; done < n;) {
      const ssize_t written =
          write(STDERR_FILENO, buffer + done, static_cast<std::size_t>(n - done));
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) break;
      done += written;
    }
  }
  close(notes_);
  notes_ = -1;
}

void TerminalHost::ModeSet(const pc::Screen& screen) {
  if (screen.mode == pc::kModeGraphics) {
    TakeScreen();
    frame().Forget();
    encoder_.Invalidate();
  } else {
    // Leaving graphics: the terminal is given back and text goes to it.
    GiveBack();
  }
}

// What the monitor shows for this refresh. When graphics memory and the DAC
// are as they were, the terminal already shows them.
void TerminalHost::ShowPicture(FrameChange change) {
  if (!change.any()) return;
  dirty_ = true;
  Draw();
}

// Sends the kept frame if the terminal has taken the last one; else it waits
// (the frame is skipped, and the latest one goes out once the terminal is ready).
void TerminalHost::Draw() {
  if (!frame().have() || !dirty_ || !writer_) return;
  if (!writer_->Idle()) {
    writer_->Skip();
    return;
  }
  dirty_ = false;
  bytes_.clear();
  if (encoder_.Encode(term::Pixels(frame().pixels(), pc::kScreenBytes), frame().palette(),
                      bytes_)) {
    writer_->Send(bytes_);
  }
}

void TerminalHost::Redraw() {
  dirty_ = true;
  Draw();
}

void TerminalHost::LookUnseen() {
  WaitOnce(MonotonicNs());  // keys and signals, without waiting
}

void TerminalHost::WhileHeld() {
  // The pause shows on the picture, top left, once the frame is out.
  if (!labelled_ && player().paused() && writer_ && !dirty_ && writer_->Idle()) {
    writer_->Send(kPausedLabel);
    labelled_ = true;
  }
}

void TerminalHost::HoldEnds() {
  if (!labelled_) return;
  // The label is not in the kept cells: draw the whole picture again.
  labelled_ = false;
  encoder_.Invalidate();
  Redraw();
}

void TerminalHost::WaitOnce(std::uint64_t untilNs) {
  if (!tty_->taken()) {
    // Text mode: the terminal is the shell's; only the clock and signals count.
    SleepUntil(untilNs);
    CheckSignals();
    return;
  }
  if (const auto escape = decoder_.Deadline()) untilNs = std::min(untilNs, *escape);
  input_.clear();
  const term::TtySession::Events events = tty_->Wait(untilNs, *writer_, input_);
  Handle(events);
  term::TerminalInput keys;
  const std::uint64_t now = MonotonicNs();
  if (!input_.empty()) decoder_.Feed(input_, now, keys);
  decoder_.Expire(now, keys);
  for (const KeyEvent& key : keys.keys) HandleKey(key);
  if (keys.deviceAttributes && keys.sixel && options_.terminalMode == term::DrawMode::kAuto &&
      !term::IsPixelMode(choice_.mode)) {
    // The terminal says it draws sixels, which its name did not tell.
    choice_.mode = term::DrawMode::kSixel;
    encoder_.Configure(choice_, tty_->Size());
    Redraw();
  }
  if (keys.suspend) {
    ReleaseKeys();
    tty_->Suspend();
    encoder_.Configure(choice_, tty_->Size());
    Redraw();
  }
  Draw();  // a frame that had to wait for the terminal
}

void TerminalHost::Handle(const term::TtySession::Events& events) {
  if (events.signal != 0) End(SignalExitCode(events.signal));
  if (events.lost || (writer_ && writer_->failed())) {
    const int error = writer_ ? writer_->error() : 0;
    End(kExitNoDisplay, error != 0 ? std::string("lost the terminal: ") + std::strerror(error)
                                   : std::string("lost the terminal"));
  }
  if (events.resumed) ReleaseKeys();
  if (events.resized || events.resumed) {
    // A resize or a resume: the size may be new and the screen is unknown.
    // The clock starts again from the present by itself after a stop.
    encoder_.Configure(choice_, tty_->Size());
    Redraw();
  }
}

}  // namespace host

// The module's entry: the executable asks for a terminal host by this name.
extern "C" __attribute__((visibility("default"))) host::ComposedHost* VorlundCreateTerminalHost(
    const host::Options& options) {
  return new host::TerminalHost(options);
}
