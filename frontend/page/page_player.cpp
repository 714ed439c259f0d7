/*
 * Keeps a changed speed until a wait brings a pacer to take it, and answers each wait with hold or
 * go on.
 */
#include "frontend/page/page_player.h"

#include <algorithm>

#include "frontend/core/pacer.h"

namespace host {

void PagePlayer::SetSpeed(std::uint32_t eighths) {
  eighths = std::clamp(eighths, kMinEighths, kMaxEighths);
  if (eighths == eighths_) return;
  eighths_ = eighths;
  speedChanged_ = true;
}

Request PagePlayer::Idle(Pacer* pacer) {
  // Without a pacer the change stays pending for a later wait.
  if (speedChanged_ && pacer != nullptr) {
    pacer->SetRate(eighths_, 8);
    speedChanged_ = false;
  }
  return paused_ && !stepping_ ? Request::Hold() : Request::GoOn();
}

}  // namespace host
