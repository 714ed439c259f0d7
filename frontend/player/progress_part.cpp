/*
 * Draws frame progress on the status line as the run goes on. The first Started starts the meter's
 * clock and Presented shows each line the meter returns. The last frame, a restart or Finish ends
 * it through Done.
 */
#include "frontend/player/progress_part.h"

#include "frontend/base/status_line.h"
#include "frontend/platform/host_clock.h"

namespace host::player {

ProgressPart::ProgressPart(const ProgressPlan& plan, Clock clock)
    : show_(plan.show),
      last_(plan.last),
      clock_(clock != nullptr ? clock : MonotonicNs),
      meter_(plan.label, plan.total) {}

void ProgressPart::Done() {
  if (!show_) return;
  // Lowered before clearing, so a later Done returns early and can't wipe what others have since
  // written there.
  show_ = false;
  ClearStatusLine();
}

void ProgressPart::Started(pc::KeyboardInput& /*keyboard*/, const pc::Screen& /*screen*/) {
  // The work is the first boot's; a restart starts none.
  if (booted_) Done();
  booted_ = true;
  if (show_) meter_.Update(0, clock_());
}

Result<Request> ProgressPart::Presented(std::uint64_t frame, const pc::Screen& /*screen*/) {
  if (!show_) return {};
  if (frame >= last_) {
    Done();
    return {};
  }
  if (const std::string line = meter_.Update(frame, clock_()); !line.empty()) {
    ShowStatusLine("vorlund: " + line);
  }
  return {};
}

Result<Request> ProgressPart::Finish(int /*exitCode*/) {
  Done();
  return {};
}

}  // namespace host::player
