// --capture: every presented frame as DIR/frame-NNNNNN.png, 320 x 200 indexed,
// from graphics memory and the DAC as they stand after the frame's screen copy.
#pragma once

#include <cstdint>
#include <string>

#include "pc/machine.h"

namespace host {

class FrameCapture {
 public:
  // Checks, before the run, that `dir` is (or can be made) a writable folder.
  bool Open(const std::string& dir, std::string& error);
  bool active() const { return !dir_.empty(); }
  bool Write(std::uint64_t frame, const pc::Machine& machine, std::string& error);
  static std::string FrameName(std::uint64_t frame);

 private:
  std::string dir_;
};

}  // namespace host
