// Pause, frame step, speed and a start frame for the page, kept on the host's
// side of the PC: the PC's virtual clock still moves one 70.086 Hz refresh at
// a time and never learns of them. The host asks the player what to do in
// each wait (Idle) and tells it of every retrace and presented frame.
//  - Paused: the wait does not end until the page resumes or steps.
//  - Step: the waits end at once until the next retrace has been shown.
//  - Speed: the pacer sees the host's clock scaled by eighths (1 = 1/8x).
//  - Start frame N: frames before N run unpaced and unshown.
#pragma once

#include <cstdint>

namespace host {

class PagePlayer {
 public:
  // Host time as the pacer should see it: real time scaled by the speed,
  // continuous across speed changes.
  std::uint64_t ScaledNow(std::uint64_t hostNs) const;
  // How long to sleep, in real nanoseconds, for `scaledNs` of scaled time.
  std::uint64_t RealSpan(std::uint64_t scaledNs) const;

  void SetSpeed(std::uint32_t eighths, std::uint64_t hostNs);
  std::uint32_t speed() const { return eighths_; }
  void SetPaused(bool paused) { paused_ = paused; }
  bool paused() const { return paused_; }
  // One refresh through while paused.
  void Step() { stepping_ = true; }
  void SetStartFrame(std::uint64_t frame) { startFrame_ = frame; }
  std::uint64_t startFrame() const { return startFrame_; }

  // True while frame `frame` (the last presented one) is before the start frame.
  bool Unseen(std::uint64_t frame) const { return frame + 1 < startFrame_; }
  // The wait must hold the program: paused and not stepping.
  bool Holding() const { return paused_ && !stepping_; }
  // The waits need no pacing: a step in progress.
  bool Stepping() const { return stepping_; }
  // A retrace was shown: a step is done.
  void Shown() { stepping_ = false; }

 private:
  std::uint32_t eighths_ = 8;
  bool paused_ = false;
  bool stepping_ = false;
  std::uint64_t startFrame_ = 0;
  std::uint64_t scaledBase_ = 0;  // the scaled time at realBase_
  std::uint64_t realBase_ = 0;
};

}  // namespace host
