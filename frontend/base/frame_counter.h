// Counts the presented frames: each block move into graphics memory is one.
// Every front end counts with this, and hands the number to its parts.
#pragma once

#include <cstdint>

namespace host {

class FrameCounter {
 public:
  // A block move has finished: returns the number of the frame it presented.
  std::uint64_t Presented() { return ++frames_; }
  // Frames presented since the PC booted.
  std::uint64_t frames() const { return frames_; }
  void Restart() { frames_ = 0; }

 private:
  std::uint64_t frames_ = 0;
};

}  // namespace host
