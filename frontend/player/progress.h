// Progress of long work counted in frames (an export, a fast-forward to
// --start-at): the one line that shows it, and when to show it. Only text
// and arithmetic on the times it is given; the caller writes the line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace host::player {

struct ProgressFigures {
  std::string_view label;      // before the figures ("fast-forward"), or empty
  std::uint64_t done = 0;      // frames done
  std::uint64_t total = 0;     // frames in all; 0 when the end is not known
  double framesPerSecond = 0;  // 0: not measured yet
};

// "fast-forward: frame 1200/5000 24%, 91000 fps, ETA 0:02", or
// "frame 1200, 2345 fps" when the end is not known.
std::string FormatProgress(const ProgressFigures& figures);

class ProgressMeter {
 public:
  // Work that ends sooner shows nothing.
  static constexpr std::uint64_t kFirstAfterNs = 500'000'000;
  // Ten updates a second at most.
  static constexpr std::uint64_t kEveryNs = 100'000'000;

  ProgressMeter(std::string label, std::uint64_t total) : label_(std::move(label)), total_(total) {}

  // `done` frames are done at host time `nowNs`: the line to show now, or
  // empty when it is not yet time for one. The first call starts the clock.
  std::string Update(std::uint64_t done, std::uint64_t nowNs);

 private:
  std::string label_;
  std::uint64_t total_;
  bool started_ = false;
  std::uint64_t startNs_ = 0;
  std::uint64_t startDone_ = 0;
  std::uint64_t nextNs_ = 0;
};

}  // namespace host::player
