// What the PC needs from whatever runs it: a clock to wait on, somewhere to
// show the screen, key events, a terminal for standard output, and a power
// switch. The headless, window and browser front ends each implement it.
//
// The PC calls the host and never the other way round: the host is handed the
// keyboard at boot and the screen at each change of the picture, and it
// neither reads the machine nor calls back into it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pc/keyboard_input.h"
#include "pc/screen.h"

namespace pc {

class Host {
 public:
  virtual ~Host() = default;

  // The PC has booted: keys reach it through `keyboard`, and `screen` is what
  // it shows (the same object the later calls hand over), until it boots again.
  virtual void Attached(KeyboardInput& /*keyboard*/, const Screen& /*screen*/) {}
  // The program has nothing to do until virtual time `deadlineNs`. A headless
  // host returns at once (time jumps); a real-time host sleeps until its own
  // clock reaches the deadline, delivering key events meanwhile.
  virtual void Idle(std::uint64_t deadlineNs) = 0;
  // A vertical retrace has begun: `screen` is what the monitor shows for the
  // next refresh.
  virtual void Retrace(const Screen& /*screen*/) {}
  // A block move into graphics memory has finished: a picture was presented.
  virtual void VideoBlockWritten(const Screen& /*screen*/) {}
  // Whether anything reads the pixels of the screen it is handed, asked once
  // at boot. A host that answers no (a headless run that saves no picture)
  // spares the PC the pixel copy of each block move into graphics memory;
  // every other effect of the move stays (its time, the new pixels version,
  // VideoBlockWritten), so the run is otherwise the same in every respect.
  virtual bool ReadsPixels() const { return true; }
  // The BIOS has set a video mode, `screen.mode`.
  virtual void ModeSet(const Screen& /*screen*/) {}
  // The BIOS waits for a keystroke and its ring is empty. The host may deliver
  // key events now, or end the run. While the ring stays empty the PC then
  // idles until the next retrace (through Idle, where a real-time host takes
  // its keys) and asks again.
  virtual void WaitingForKeystroke() = 0;
  // Standard output of the PC. Returns 0, or the host's errno when the write
  // failed; a short write counts as a failure.
  virtual int WriteStandardOutput(const std::uint8_t* data, std::size_t size) = 0;
  // The host's standard error, for reports that must reach the user even when
  // standard output has failed.
  virtual void WriteStandardError(const std::uint8_t* data, std::size_t size) = 0;
  // The program has ended with `exitCode`: finish any capture and stop.
  [[noreturn]] virtual void PowerOff(int exitCode) = 0;
};

}  // namespace pc
