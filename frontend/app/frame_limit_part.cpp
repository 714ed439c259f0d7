/*
 * Presses Esc when the limit frame is presented; without a limit, does nothing.
 */
#include "frontend/app/frame_limit_part.h"

#include "pc/keyboard.h"

namespace host {

Result<Request> FrameLimitPart::Presented(std::uint64_t frame, const pc::Screen& /*screen*/) {
  if (last_ && frame == *last_) pc::PressKey(*keyboard_, pc::kScanEsc);
  return {};
}

}  // namespace host
