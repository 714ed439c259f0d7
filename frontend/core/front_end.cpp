/*
 * Drives a run from the host's side, with the presented frame as its clock. Prepare sorts the
 * scripted frame events and opens the outputs, Started delivers the keys of frame 0, and
 * VideoBlockWritten then counts each frame, passes the screen to the capture and the outputs, and
 * delivers the keys that are due. Wait events have a cursor of their own and are taken one at a
 * time. Once the program runs, power-off, signals and failures all end in Stop, which does not
 * return.
 */
#include "frontend/core/front_end.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "frontend/core/exit_codes.h"
#include "frontend/core/signals.h"
#include "pc/machine.h"
#include "pc/screen.h"

namespace host {
namespace {

// TEMPORARY, until the PC hands its host the screen at each retrace and block
// move: the screen as it stands, built from the machine here alone.
const pc::Screen& CurrentScreen() {
  // Both statics are shared by all calls: a later call rewrites the palette and mode behind a
  // reference returned earlier, and the pixels are a view of video memory, not a copy.
  static pc::Palette8 palette;
  static pc::Screen screen{pc::kModeText,
                           std::span<const std::uint8_t, pc::kScreenBytes>(
                               pc::machine.video.memory.data(), pc::kScreenBytes),
                           &palette};
  palette = pc::ExpandPalette(pc::machine.dac);
  screen.mode = pc::machine.video.mode;
  return screen;
}

}  // namespace

int FrontEnd::Prepare() {
  for (const ScriptEvent& event : options_.keys.events) {
    if (!event.atWait) frameEvents_.push_back(&event);
  }
  // The stable sort keeps events of the same frame in script order. The pointers lead into
  // options_, so its events must not move or change during the run.
  std::stable_sort(frameEvents_.begin(), frameEvents_.end(),
                   [](const ScriptEvent* a, const ScriptEvent* b) { return a->frame < b->frame; });
  // Everything that can be refused is checked before anything is made.
  Status status = outputs_.Prepare(options_);
  if (status.ok() && !options_.captureDir.empty()) status = capture_.Open(options_.captureDir);
  if (status.ok()) status = outputs_.Start();
  if (!status.ok()) {
    std::fprintf(stderr, "vorlund: %s\n", status.message().c_str());
    return status.exitCode();
  }
  return 0;
}

void FrontEnd::PrintCaptureEvents() {
  for (const CaptureEvent& event : outputs_.TakeEvents()) {
    std::fprintf(stderr, "vorlund: %s\n", event.text.c_str());
  }
}

void FrontEnd::RequestScreenshot() {
  outputs_.Screenshot(CurrentScreen());
  PrintCaptureEvents();
}

void FrontEnd::ToggleRecording() {
  outputs_.ToggleRecording();
  PrintCaptureEvents();
}

void FrontEnd::Deliver(const ScriptEvent& event) {
  for (const std::uint8_t byte : event.bytes) {
    if (event.raw) {
      pc::machine.keyboard.latch = byte;
    } else {
      pc::machine.keyboard.Deliver(byte);
    }
  }
}

void FrontEnd::Started() {
  // Frame 0 has to be handled here, because VideoBlockWritten counts from 1 and would pass over
  // these events undelivered.
  while (nextEvent_ < frameEvents_.size() && frameEvents_[nextEvent_]->frame == 0) {
    Deliver(*frameEvents_[nextEvent_++]);
  }
}

bool FrontEnd::DeliverWaitEvent() {
  const auto& events = options_.keys.events;
  while (nextWaitEvent_ < events.size()) {
    const ScriptEvent& event = events[nextWaitEvent_++];
    if (event.atWait) {
      Deliver(event);
      return true;
    }
  }
  return false;
}

void FrontEnd::CheckSignals() {
  PrintCaptureEvents();  // those of the outputs' workers
  if (const int signal = PendingSignal(); signal != 0) Stop(SignalExitCode(signal));
}

void FrontEnd::Fail(const std::string& message, int exitCode) {
  std::fprintf(stderr, "vorlund: %s\n", message.c_str());
  Stop(exitCode);
}

void FrontEnd::VideoBlockWritten() {
  // Counted first, so the first frame presented is number 1 for the capture range, the script and
  // the frame limit.
  ++frame_;
  const pc::Screen& screen = CurrentScreen();
  if (capture_.active() && InCaptureRange(options_, frame_)) {
    if (const Status status = capture_.Write(frame_, screen); !status.ok()) {
      Fail(status.message(), status.exitCode());
    }
  }
  const bool presented = outputs_.FramePresented(frame_, screen);
  PrintCaptureEvents();
  if (!presented) Stop(kExitOutput);
  // The cursor only moves forward: after frame 5 it delivers the events for 5, drops older ones
  // and leaves one for 7 waiting.
  while (nextEvent_ < frameEvents_.size() && frameEvents_[nextEvent_]->frame <= frame_) {
    if (frameEvents_[nextEvent_]->frame == frame_) Deliver(*frameEvents_[nextEvent_]);
    ++nextEvent_;
  }
  // Equality presses Esc once, after this frame's scripted keys. The run goes on until the program
  // reacts to the key.
  if (options_.frames && frame_ == *options_.frames) {
    pc::PressKey(pc::machine.keyboard, pc::kScanEsc);
  }
  CheckSignals();
}

int FrontEnd::WriteStandardOutput(const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = write(STDOUT_FILENO, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // A write that takes nothing counts as an error, or the loop would never end.
    if (n == 0) return EIO;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}

void FrontEnd::WriteStandardError(const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = write(STDERR_FILENO, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

void FrontEnd::PrintSummary(int exitCode) const {
  if (!options_.summary) return;
  std::string keys;
  const pc::Keyboard& keyboard = pc::machine.keyboard;
  // Walks the ring from head to tail without taking keys out; equal indices mean it is empty.
  for (std::size_t i = keyboard.head; i != keyboard.tail; i = (i + 1) % pc::kBiosRingWords) {
    char word[8];
    std::snprintf(word, sizeof word, " %04X", keyboard.ring[i]);
    keys += word;
  }
  std::fprintf(stderr, "vorlund: %llu frames presented, exit code %d, BIOS keyboard buffer:%s\n",
               static_cast<unsigned long long>(frame_), exitCode,
               keys.empty() ? " empty" : keys.c_str());
}

void FrontEnd::Stop(int exitCode) {
  // The front end finishes before the outputs, whose failure replaces the exit code given. Events
  // are printed after that, to include any that finishing produced. _Exit runs no destructors or
  // exit handlers and need not flush stdio, hence the explicit flushes.
  Finish();
  if (!outputs_.Finish()) exitCode = kExitOutput;
  PrintCaptureEvents();
  PrintSummary(exitCode);
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(exitCode);
}

// The program's own output went to standard output unbuffered, so its end is
// the host's: finish what is being written and stop with the program's code.
void FrontEnd::PowerOff(int exitCode) {
  Stop(exitCode);
}

}  // namespace host
