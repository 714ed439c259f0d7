// --capture: every presented frame as DIR/frame-NNNNNN.png, 320 x 200 indexed,
// from the screen as the PC shows it after the frame's screen copy. A frame
// of a previous run under the same name is replaced whole.
#pragma once

#include <cstdint>
#include <string>

#include "frontend/platform/result.h"
#include "pc/screen.h"

namespace host::capture {

class FrameCapture {
 public:
  // Checks, before the run, that `dir` is (or can be made) a writable folder.
  Status Open(const std::string& dir);
  bool active() const { return !dir_.empty(); }
  Status Write(std::uint64_t frame, const pc::Screen& screen) const;
  static std::string FrameName(std::uint64_t frame);

 private:
  std::string dir_;
};

}  // namespace host::capture
