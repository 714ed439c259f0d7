// --summary: at the end, one line with the frames presented, the exit code
// and the keystrokes left in the BIOS ring. It comes last among the parts, so
// that it reports the exit code as the other parts have left it.
#pragma once

#include "frontend/core/frame_counter.h"
#include "frontend/core/part.h"

namespace host {

class SummaryPart : public Part {
 public:
  SummaryPart(bool enabled, const FrameCounter& frames) : enabled_(enabled), frames_(frames) {}

  void Started(pc::KeyboardInput& keyboard, const pc::Screen& /*screen*/) override {
    keyboard_ = &keyboard;
  }
  Request Finish(int exitCode) override;
  bool ReadsPixels() const override { return false; }

 private:
  bool enabled_;
  const FrameCounter& frames_;
  pc::KeyboardInput* keyboard_ = nullptr;
};

}  // namespace host
