#include "frontend/terminal/terminal_host.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "frontend/overlay/player_help.h"
#include "frontend/platform/exit_codes.h"
#include "frontend/platform/host_clock.h"
#include "frontend/terminal/cell_stream.h"
#include "frontend/terminal/terminal_detect.h"

extern char** environ;

namespace host {
namespace {

// How long the first frame waits for the answers to the queries sent on
// taking the terminal over (whether it has synchronized output); a terminal
// that says nothing is not waited on for longer.
constexpr std::uint64_t kProbeWaitNs = 150'000'000;
// Under tmux, how long the terminal outside has to answer through the
// passthrough before the first frame, how often it is asked, and how often.
constexpr std::uint64_t kPassthroughWaitNs = 400'000'000;
constexpr std::uint64_t kAskAgainNs = 250'000'000;
constexpr std::uint32_t kPassthroughAsks = 8;
constexpr char kPassthroughNote[] =
    "tmux passes no pixel graphics through (its allow-passthrough option is off): drawn in half "
    "blocks; 'set -g allow-passthrough on' in tmux turns it on";
// How long a note shows on the picture.
constexpr std::uint64_t kNoteNs = 3'000'000'000;
// How often the status line is looked at again.
constexpr std::uint64_t kStatusEveryNs = 500'000'000;
// How long the terminal may take to answer before it goes back to the shell:
// a round trip, over a slow link too.
constexpr std::uint64_t kSettleNs = 1'000'000'000;
// How long the rest of a frame may take to go out before then.
constexpr int kDrainMs = 200;

std::vector<term::HelpEntry> HelpEntries() {
  std::vector<term::HelpEntry> entries;
  for (const overlay::HelpLine& line : overlay::PlayerHelp()) {
    entries.push_back({line.keys, line.action});
  }
  return entries;
}

TerminalSettings SettingsOf(const VorlundFrontEndSettings& settings) {
  TerminalSettings terminal;
  terminal.terminalMode = static_cast<term::DrawMode>(settings.terminalMode);
  terminal.terminalColors = static_cast<term::ColorDepth>(settings.terminalColors);
  terminal.terminalFps = settings.terminalFps;
  return terminal;
}

}  // namespace

TerminalHost::TerminalHost(const VorlundFrontEndSettings& settings, const VorlundHostCalls& calls)
    : FrontEndModule(calls), options_(SettingsOf(settings)) {}

Status TerminalHost::Prepare() {
  Result<std::unique_ptr<term::TtySession>> tty = term::TtySession::Open();
  if (!tty.ok()) return tty.error();
  tty_ = std::move(tty.value());
  detected_ = term::DetectTerminal(environ);
  tmux_ = term::InTmux(environ);
  utf8_ = term::Utf8Locale(environ);
  Choose(detected_);
  if (!utf8_) {
    // Not UTF-8: no block symbols, and text in cells as ASCII. The pixel
    // modes send ASCII already.
    term::SetAsciiCells(true);
    if (options_.terminalMode != term::DrawMode::kAuto && choice_.mode == term::DrawMode::kBlock &&
        options_.terminalMode != term::DrawMode::kBlock) {
      Report("--terminal-mode " + std::string(term::Name(options_.terminalMode)) +
             " needs a UTF-8 locale: drawing one colour a cell in ASCII instead (block)");
    }
  }
  return {};
}

// What is drawn, from what the terminal is taken to support and the options;
// one colour a cell where the locale has no block symbols.
void TerminalHost::Choose(const term::DetectedTerminal& detected) {
  choice_ = term::Resolve(options_.terminalMode, options_.terminalColors, detected);
  if (!utf8_ && !term::IsPixelMode(choice_.mode)) choice_.mode = term::DrawMode::kBlock;
}

Result<Request> TerminalHost::Finish(int /*exitCode*/) {
  GiveBack();
  return {};
}

void TerminalHost::TakeScreen() {
  if (tty_->taken()) return;
  if (const Status taken = tty_->Take(); !taken.ok()) End(taken.exitCode(), taken.message());
  HoldNotes();
  writer_ = std::make_unique<term::FrameWriter>(tty_->fd());
  writer_->Asked(MonotonicNs());  // the queries Take() sent end with one
  writer_->SetMaxRate(options_.terminalFps);
  decoder_ = term::KeyDecoder{};
  encoder_.Configure(choice_, tty_->Size());
  // Under tmux (TMUX says so), the passthrough is asked about at once.
  AskPassthrough();
  // The answers, briefly: the first frame is then sent whole.
  const std::uint64_t start = MonotonicNs();
  const std::uint64_t until = start + kProbeWaitNs;
  while (!writer_->answering() && MonotonicNs() < until) WaitOnce(until);
  if (!writer_->answering() && !silent_) {
    // Nothing answered: the safest choices, until something does.
    silent_ = true;
    Choose(term::SilentTerminal(environ));
    encoder_.Configure(choice_, tty_->Size());
  }
  // tmux named itself where TMUX was not passed on (ssh from inside tmux).
  const std::uint64_t asked = AskPassthrough() ? MonotonicNs() : start;
  if (tmux_ && !passthrough_) {
    const std::uint64_t outside = asked + kPassthroughWaitNs;
    while (!passthrough_ && MonotonicNs() < outside) WaitOnce(outside);
    if (!passthrough_) NoPassthrough();
  }
}

// The terminal answered after all, after the first frames went with the
// safest choices: what its name says from now on (under tmux with no
// passthrough answered yet, in symbols still).
void TerminalHost::AnsweredLate() {
  silent_ = false;
  const term::TerminalChoice was = choice_;
  Choose(detected_);
  if (tmux_ && !passthrough_ && term::IsPixelMode(choice_.mode)) {
    pixelMode_ = choice_.mode;
    choice_.mode = was.mode;
  }
  if (choice_ == was) return;
  encoder_.Configure(choice_, tty_->Size());
  Redraw();
}

// Sends the passthrough query once, under tmux; true when it went now.
bool TerminalHost::AskPassthrough() {
  if (!tmux_ || passthroughAsked_) return false;
  writer_->SendExtra(term::kPassthroughQuery);
  passthroughAsked_ = true;
  passthroughAsks_ = 1;
  nextAskNs_ = MonotonicNs() + kAskAgainNs;
  return true;
}

// A tmux that has just started drops what passes through while it is still
// asking the terminal outside about itself: the query goes again a few
// times, and a late answer still brings the pixels back.
void TerminalHost::AskPassthroughAgain(std::uint64_t nowNs) {
  if (!passthroughAsked_ || passthrough_ || passthroughAsks_ >= kPassthroughAsks ||
      nowNs < nextAskNs_) {
    return;
  }
  writer_->SendExtra(term::kPassthroughQuery);
  ++passthroughAsks_;
  nextAskNs_ = nowNs + kAskAgainNs;
}

// Under tmux with no passthrough (so far): half blocks rather than pixels,
// and one note when the terminal is given back, unless the answer came late
// after all (an explicit symbol mode is no loss, and needs none).
void TerminalHost::NoPassthrough() {
  const bool pixels =
      term::IsPixelMode(options_.terminalMode) || (options_.terminalMode == term::DrawMode::kAuto);
  if (!pixels) return;
  noteDue_ = true;
  if (term::IsPixelMode(choice_.mode)) {
    pixelMode_ = choice_.mode;
    // One colour a cell where the locale has no block symbols.
    choice_.mode = utf8_ ? term::DrawMode::kHalf : term::DrawMode::kBlock;
    encoder_.Configure(choice_, tty_->Size());
    Redraw();
  }
}

// The terminal outside answered through the passthrough: images go wrapped,
// in the pixel mode that was put aside while no answer had come.
void TerminalHost::PassthroughWorks() {
  passthrough_ = true;
  noteDue_ = false;
  encoder_.SetPassthrough(true);
  if (pixelMode_ && !term::IsPixelMode(choice_.mode)) {
    choice_.mode = *pixelMode_;
    encoder_.Configure(choice_, tty_->Size());
  }
  Redraw();
}

void TerminalHost::SettleAnswers(std::uint64_t timeoutNs) {
  // A frame not out whole has not asked yet: its question is never sent.
  if (!writer_ || writer_->pending() || !writer_->answering() || !writer_->awaiting()) return;
  tty_->Settle(MonotonicNs() + timeoutNs, [this](std::string_view bytes) {
    const std::uint64_t now = MonotonicNs();
    term::TerminalInput ignored;
    decoder_.Feed(bytes, now, ignored);
    writer_->Answered(ignored.answers, now);
    return writer_->awaiting();
  });
}

// Ctrl+Z typed, or a SIGTSTP from outside: the terminal goes back to the
// shell as at the end, and is taken again once the process is continued.
void TerminalHost::Stop() {
  ReleaseKeys();
  writer_->Drain(kDrainMs);
  SettleAnswers(kSettleNs);
  if (!tty_->Suspend()) return;
  // An answer that never came may have gone to the shell; the queries went
  // again on taking the terminal back.
  writer_->ForgetOwed();
  writer_->Asked(MonotonicNs());
  encoder_.Configure(choice_, tty_->Size());
  Redraw();
}

void TerminalHost::GiveBack() {
  if (!tty_ || !tty_->taken()) return;
  bool cut = false;
  if (writer_) {
    writer_->Drain(kDrainMs);
    cut = writer_->pending();
    SettleAnswers(kSettleNs);
  }
  tty_->Restore(cut);
  writer_.reset();
  if (noteDue_ && !noted_) {
    noted_ = true;
    Report(kPassthroughNote);
  }
  noteDue_ = false;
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
void TerminalHost::ShowPicture(player::FrameChange change) {
  if (!change.any()) return;
  dirty_ = true;
  Draw();
}

// Sends the kept frame if the terminal has taken the last one; else it waits
// (the frame is skipped, and the latest one goes out once the terminal is ready).
void TerminalHost::Draw() {
  if (!frame().have() || !dirty_ || !writer_) return;
  const std::uint64_t now = MonotonicNs();
  if (!writer_->Idle(now)) {
    writer_->Skip(now);
    return;
  }
  dirty_ = false;
  UpdateText(now);
  bytes_.clear();
  if (encoder_.Encode(term::Pixels(frame().pixels(), pc::kScreenBytes), frame().palette(),
                      bytes_)) {
    writer_->Send(bytes_, now);
  }
}

// The help while it is open, the rate while the link holds it back, and the
// pause.
void TerminalHost::UpdateText(std::uint64_t nowNs) {
  if (nowNs >= nextStatusNs_) {
    status_ = writer_->Status(nowNs);
    nextStatusNs_ = nowNs + kStatusEveryNs;
  }
  static const std::vector<term::HelpEntry> kHelp = HelpEntries();
  encoder_.SetText(term::LayOutText(encoder_.place(),
                                    help_ ? kHelp : std::vector<term::HelpEntry>{}, status_,
                                    labelled_ ? "Paused" : "", note_));
}

// The note on a flood of keys cut short shows top left for a few seconds,
// once a flood; keys are what brings one.
void TerminalHost::ShowNote(bool keysCame, std::uint64_t nowNs) {
  if (keysCame) {
    const player::PlayerState state = player().State();
    if (state.noteSerial != noteSerial_) {
      noteSerial_ = state.noteSerial;
      if (state.note == player::Player::kKeysDropped) {
        note_ = state.note;
        noteUntilNs_ = nowNs + kNoteNs;
        Redraw();
        return;
      }
    }
  }
  if (!note_.empty() && nowNs >= noteUntilNs_) {
    note_.clear();
    Redraw();
  }
}

void TerminalHost::ToggleHelp() {
  // Drawn over the picture from the next frame, and gone from the one after closing.
  help_ = !help_;
  Redraw();
}

void TerminalHost::Redraw() {
  dirty_ = true;
  Draw();
}

void TerminalHost::LookUnseen() {
  // Keys and signals, without waiting: a few pieces of what the terminal
  // sent (a paste is read on at the next look).
  constexpr int kPieces = 64;
  const std::uint64_t now = MonotonicNs();
  for (int piece = 0; piece < kPieces && WaitOnce(now); ++piece) {
  }
}

void TerminalHost::WhileHeld() {
  // The pause shows on the picture, top left.
  if (!labelled_ && player().paused()) {
    labelled_ = true;
    Redraw();
  }
}

void TerminalHost::HoldEnds() {
  if (!labelled_) return;
  labelled_ = false;
  Redraw();
}

bool TerminalHost::WaitOnce(std::uint64_t untilNs) {
  if (!tty_->taken()) {
    // Text mode: the terminal is the shell's; only the clock and signals count.
    SleepUntil(untilNs);
    CheckSignals();
    return false;
  }
  if (const auto escape = decoder_.Deadline()) untilNs = std::min(untilNs, *escape);
  input_.clear();
  const term::TtySession::Events events = tty_->Wait(untilNs, *writer_, input_);
  Handle(events);
  term::TerminalInput keys;
  const std::uint64_t now = MonotonicNs();
  if (!input_.empty()) decoder_.Feed(input_, now, keys);
  decoder_.Expire(now, keys);
  writer_->Answered(keys.answers, now);
  if (silent_ && writer_->answering()) AnsweredLate();
  if (keys.synchronized) writer_->SetSynchronized(*keys.synchronized);
  AskPassthroughAgain(now);
  for (const std::string& version : keys.versions) {
    // tmux names itself; a second name, from the terminal outside, came
    // through the passthrough. Never a tmux command, whatever TMUX says.
    if (version.starts_with("tmux")) {
      tmux_ = true;
    } else if (tmux_ && passthroughAsked_ && !passthrough_) {
      PassthroughWorks();
    }
  }
  // Whichever comes first, the terminal outside's attributes or its name.
  sixelSeen_ = sixelSeen_ || (keys.deviceAttributes && keys.sixel);
  for (const keys::KeyEvent& key : keys.keys) HandleKey(key);
  ShowNote(!keys.keys.empty(), now);
  if (sixelSeen_ && options_.terminalMode == term::DrawMode::kAuto &&
      !term::IsPixelMode(choice_.mode) && (!tmux_ || passthrough_)) {
    // The terminal says it draws sixels, which its name did not tell.
    choice_.mode = term::DrawMode::kSixel;
    encoder_.Configure(choice_, tty_->Size());
    Redraw();
  }
  if (keys.suspend) Stop();
  Draw();  // a frame that had to wait for the terminal
  return !input_.empty();
}

void TerminalHost::Handle(const term::TtySession::Events& events) {
  if (events.signal != 0) {
    // The program's own handler has taken note too: its exit code for it.
    CheckSignals();
    End(128 + events.signal);
  }
  if (events.lost || (writer_ && writer_->failed())) {
    const int error = writer_ ? writer_->error() : 0;
    End(kExitNoDisplay, error != 0 ? std::string("lost the terminal: ") + std::strerror(error)
                                   : std::string("lost the terminal"));
  }
  if (events.stop) Stop();
  if (events.resumed) {
    ReleaseKeys();
    writer_->ForgetOwed();
  }
  if (events.resized || events.resumed) {
    // A resize or a resume: the size may be new and the screen is unknown.
    // The clock starts again from the present by itself after a stop.
    encoder_.Configure(choice_, tty_->Size());
    Redraw();
  }
}

}  // namespace host

extern "C" VORLUND_MODULE_EXPORT const VorlundModuleHeader* VorlundModule() {
  return host::player::FrontEndTable<host::TerminalHost>();
}
