// The progress of long work on standard error, when it is a terminal: a
// headless run that writes files (--capture, --record, --screenshot-at), or
// the fast-forward to --start-at of a real-time front end. One line, updated
// in place at most ten times a second, shown only once the work has taken
// half a second, and cleared when the work is done or before anything else
// is written. Nothing at all otherwise, and nothing with --quiet.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "frontend/base/part.h"
#include "frontend/player/progress.h"

namespace host::player {

struct ProgressPlan {
  bool show = false;
  std::string label;                // before the figures, or empty
  std::uint64_t total = 0;          // frames the work has; 0: not known
  std::uint64_t last = UINT64_MAX;  // the line goes once this frame is presented
};

class ProgressPart : public Part {
 public:
  using Clock = std::uint64_t (*)();  // monotonic nanoseconds
  explicit ProgressPart(const ProgressPlan& plan, Clock clock = nullptr);

  void Started(pc::KeyboardInput& keyboard, const pc::Screen& screen) override;
  Result<Request> Presented(std::uint64_t frame, const pc::Screen& screen) override;
  Result<Request> Finish(int exitCode) override;
  bool ReadsPixels() const override { return false; }

 private:
  void Done();

  bool show_;
  std::uint64_t last_;
  Clock clock_;
  ProgressMeter meter_;
  bool booted_ = false;
};

}  // namespace host::player
