// What the PC needs from whatever runs it: a clock to wait on, somewhere to
// show the screen, key events, a terminal for standard output, and a power
// switch. The headless, window and browser front ends each implement it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pc {

class Host {
 public:
  virtual ~Host() = default;

  // The program has nothing to do until virtual time `deadlineNs`. A headless
  // host returns at once (time jumps); a real-time host sleeps until its own
  // clock reaches the deadline, delivering key events meanwhile.
  virtual void Idle(std::uint64_t deadlineNs) = 0;
  // A vertical retrace has begun: graphics memory and the DAC as they stand now
  // are what the monitor shows for the next refresh.
  virtual void Retrace() {}
  // A block move into graphics memory has finished: a picture was presented.
  virtual void VideoBlockWritten() {}
  // The BIOS has set a video mode.
  virtual void ModeSet(std::uint8_t /*mode*/) {}
  // The BIOS waits for a keystroke and its ring is empty. The host delivers key
  // events, lets time pass, or ends the run; the BIOS asks again until a
  // keystroke is there.
  virtual void WaitForKeystroke() = 0;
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
