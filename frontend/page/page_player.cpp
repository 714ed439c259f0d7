#include "frontend/page/page_player.h"

namespace host {

std::uint64_t PagePlayer::ScaledNow(std::uint64_t hostNs) const {
  const std::uint64_t real = hostNs >= realBase_ ? hostNs - realBase_ : 0;
  return scaledBase_ + real * eighths_ / 8;
}

std::uint64_t PagePlayer::RealSpan(std::uint64_t scaledNs) const {
  return (scaledNs * 8 + eighths_ - 1) / eighths_;
}

void PagePlayer::SetSpeed(std::uint32_t eighths, std::uint64_t hostNs) {
  if (eighths < 1) eighths = 1;
  if (eighths > 32) eighths = 32;
  scaledBase_ = ScaledNow(hostNs);
  realBase_ = hostNs;
  eighths_ = eighths;
}

}  // namespace host
