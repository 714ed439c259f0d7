// --summary: at the end, one line with the frames presented, the exit code
// and the keystrokes left in the BIOS ring. It comes last among the parts, so
// that it reports the exit code as the other parts have left it.
#pragma once

#include "frontend/base/frame_counter.h"
#include "frontend/base/part.h"

namespace host {

class SummaryPart : public Part {
 public:
  explicit SummaryPart(bool enabled) : enabled_(enabled) {}
  // The frames to report: the host's count.
  void Count(const FrameCounter& frames) { frames_ = &frames; }

  void Started(pc::KeyboardInput& keyboard, const pc::Screen& /*screen*/) override {
    keyboard_ = &keyboard;
  }
  Result<Request> Finish(int exitCode) override;
  bool ReadsPixels() const override { return false; }

 private:
  bool enabled_;
  const FrameCounter* frames_ = nullptr;
  pc::KeyboardInput* keyboard_ = nullptr;
};

}  // namespace host
