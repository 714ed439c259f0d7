// Pause, frame step, speed and a start frame for the page, a part of the
// page's host: the PC's virtual clock still moves one 70.086 Hz refresh at a
// time and never learns of them. The host asks its parts what to do in each
// wait (Idle) and tells the player of every retrace it shows.
//  - Paused: the wait holds (Request::Hold) until the page resumes or steps.
//  - Step: the waits end at once until the next retrace has been shown.
//  - Speed: the pacer's rate, in eighths of real time (1 = 1/8x, 32 = 4x).
//  - Start frame N: frames before N run unpaced and unshown.
#pragma once

#include <cstdint>

#include "frontend/core/part.h"

namespace host {

class PagePlayer : public Part {
 public:
  static constexpr std::uint32_t kMinEighths = 1;
  static constexpr std::uint32_t kMaxEighths = 32;

  // Clamped to 1/8x..4x; the pacer takes it at the next wait.
  void SetSpeed(std::uint32_t eighths);
  std::uint32_t speed() const { return eighths_; }
  void SetPaused(bool paused) { paused_ = paused; }
  bool paused() const { return paused_; }
  // One refresh through while paused.
  void Step() { stepping_ = true; }
  void SetStartFrame(std::uint64_t frame) { startFrame_ = frame; }
  std::uint64_t startFrame() const { return startFrame_; }

  // True while frame `frame` (the last presented one) is before the start frame.
  bool Unseen(std::uint64_t frame) const { return frame + 1 < startFrame_; }
  // The waits need no pacing: a step in progress.
  bool Stepping() const { return stepping_; }
  // A retrace was shown: a step is done.
  void Shown() { stepping_ = false; }

  // Holds while paused and not stepping; hands a changed speed to the pacer.
  Request Idle(Pacer* pacer) override;

 private:
  std::uint32_t eighths_ = 8;
  bool speedChanged_ = false;
  bool paused_ = false;
  bool stepping_ = false;
  std::uint64_t startFrame_ = 0;
};

}  // namespace host
