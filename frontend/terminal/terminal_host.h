// The terminal front end: shows the emulated VGA in the controlling terminal
// (/dev/tty) in real time, at the VGA's 70.086 Hz, and takes its keys for the
// PC. Standard output stays the program's own. It lives in the module
// vorlund-terminal.so (the only code that uses chafa), which the executable
// loads for --terminal, or when no display can be opened and a terminal is
// there, and shows the real-time host only its table
// (frontend/player/front_end_module.h).
//
// The terminal is taken over while the PC shows graphics (raw mode, the
// alternate screen) and given back when it leaves them, so the program's text
// (the credit line, a runtime error) lands on the normal screen. Meanwhile
// notes for standard error, when that is a terminal, are held and written
// once the terminal is back, so that they neither scribble over the picture
// nor vanish with the alternate screen.
//
// On taking the terminal, its answers to the queries sent (synchronized
// output, its name, the device attributes) are waited for briefly; under
// tmux, a query wrapped in tmux's passthrough tells whether pixel graphics
// get through, and without it the picture is drawn in half blocks with one
// note on how to turn it on. Frames then go as the terminal answers (see
// frame_writer.h).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "frontend/player/front_end_module.h"
#include "frontend/terminal/frame_encoder.h"
#include "frontend/terminal/frame_writer.h"
#include "frontend/terminal/key_decoder.h"
#include "frontend/terminal/terminal_settings.h"
#include "frontend/terminal/tty_session.h"
#include "pc/video.h"

namespace host {

class TerminalHost : public player::FrontEndModule {
 public:
  TerminalHost(const VorlundFrontEndSettings& settings, const VorlundHostCalls& calls);

  // The terminal is found and its kind detected, before the parts prepare.
  Status Prepare() override;
  Result<Request> Finish(int exitCode) override;
  void ModeSet(const pc::Screen& screen) override;

 private:
  // The real-time host's hooks (realtime_host.h).
  void Sleep(std::uint64_t untilNs) override { WaitOnce(untilNs); }
  void WaitHeld(std::uint64_t untilNs) override { WaitOnce(untilNs); }
  void LookUnseen() override;
  void HoldBegins() override { labelled_ = false; }
  void WhileHeld() override;
  void HoldEnds() override;
  bool Showing() const override { return tty_->taken(); }
  void ShowPicture(player::FrameChange change) override;
  void ToggleHelp() override;

  void Choose(const term::DetectedTerminal& detected);
  void AnsweredLate();
  void TakeScreen();
  void GiveBack();
  void Stop();
  // Before the terminal goes back to the shell, whatever hands it back (the
  // end, a signal, Ctrl+Z or a SIGTSTP): the answer the last frame asked for,
  // read and dropped (keys typed meanwhile too), for at most `timeoutNs`. An
  // answer that came later would reach the shell as if typed ("1;2c" at its
  // prompt), as it does when the terminal lags behind.
  void SettleAnswers(std::uint64_t timeoutNs);
  // Waits until `untilNs` or until the terminal has something, and acts on
  // it; true when it read a piece of input.
  bool WaitOnce(std::uint64_t untilNs);
  void Handle(const term::TtySession::Events& events);
  void Redraw();
  void Draw();
  void UpdateText(std::uint64_t nowNs);
  void ShowNote(bool keysCame, std::uint64_t nowNs);
  bool AskPassthrough();
  void NoPassthrough();
  void PassthroughWorks();
  void AskPassthroughAgain(std::uint64_t nowNs);
  void HoldNotes();
  void ReleaseNotes();

  const TerminalSettings options_;
  std::unique_ptr<term::TtySession> tty_;
  std::unique_ptr<term::FrameWriter> writer_;
  term::FrameEncoder encoder_;
  term::KeyDecoder decoder_;
  term::DetectedTerminal detected_;  // from the environment
  term::TerminalChoice choice_;
  bool utf8_ = true;     // the locale's characters are UTF-8
  bool silent_ = false;  // nothing answered the queries (yet)
  std::string input_;
  std::string bytes_;
  bool dirty_ = false;                 // the kept frame has not been sent (skipped, or redrawn)
  bool labelled_ = false;              // the pause shows on the picture
  bool tmux_ = false;                  // inside tmux (TMUX, or tmux's answer to XTVERSION)
  bool passthroughAsked_ = false;      // the passthrough query went out
  bool passthrough_ = false;           // ... and the terminal outside answered it
  std::uint32_t passthroughAsks_ = 0;  // times the passthrough query went
  std::uint64_t nextAskNs_ = 0;        // when it goes again, without an answer
  bool noteDue_ = false;               // the note on turning passthrough on is to be given
  bool noted_ = false;                 // ... and was, once a run
  std::optional<term::DrawMode> pixelMode_;  // put aside while no passthrough answered
  bool sixelSeen_ = false;                   // device attributes listing sixels came
  bool help_ = false;                        // F1's help is open
  std::string note_;                         // the note shown top left, or empty
  std::uint64_t noteUntilNs_ = 0;            // ... until then
  std::uint64_t noteSerial_ = 0;             // the player's last note looked at
  std::string status_;                       // the status line, "12 fps, link-bound" or empty
  std::uint64_t nextStatusNs_ = 0;           // when it is looked at again
  int stderrSaved_ = -1;                     // standard error, while notes are held
  int notes_ = -1;                           // the held notes
};

}  // namespace host
