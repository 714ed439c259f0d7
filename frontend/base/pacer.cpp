#include "frontend/base/pacer.h"

#include <algorithm>

namespace host {

std::uint64_t Pacer::Deadline(std::uint64_t virtualNs, std::uint64_t hostNowNs) {
  if (!started_) {
    started_ = true;
    hostOrigin_ = hostNowNs;
    virtualOrigin_ = virtualNs;
    return hostNowNs;
  }
  // Virtual time only moves on, but a deadline before the origin is answered
  // all the same (as already due).
  const auto hostSpan = [this](std::uint64_t virtualSpan) {
    return virtualSpan / rateVirtual_ * rateHost_ +
           virtualSpan % rateVirtual_ * rateHost_ / rateVirtual_;
  };
  const std::uint64_t due =
      virtualNs >= virtualOrigin_
          ? hostOrigin_ + hostSpan(virtualNs - virtualOrigin_)
          : hostOrigin_ - std::min(hostOrigin_, hostSpan(virtualOrigin_ - virtualNs));
  if (hostNowNs > due && hostNowNs - due > kMaxLagNs) {
    hostOrigin_ = hostNowNs;
    virtualOrigin_ = virtualNs;
    ++resyncs_;
    return hostNowNs;
  }
  return due;
}

void Pacer::SetRate(std::uint32_t virtualNs, std::uint32_t hostNs) {
  rateVirtual_ = std::clamp<std::uint64_t>(virtualNs, 1, 1024);
  rateHost_ = std::clamp<std::uint64_t>(hostNs, 1, 1024);
  started_ = false;
}

void Pacer::StartAt(std::uint64_t virtualNs, std::uint64_t hostNowNs) {
  started_ = true;
  hostOrigin_ = hostNowNs;
  virtualOrigin_ = virtualNs;
}

void Pacer::Pause(std::uint64_t hostNowNs) {
  if (paused_) return;
  paused_ = true;
  pausedAt_ = hostNowNs;
}

void Pacer::Resume(std::uint64_t hostNowNs) {
  if (!paused_) return;
  paused_ = false;
  // The time spent paused never happened for the PC.
  if (hostNowNs > pausedAt_) hostOrigin_ += hostNowNs - pausedAt_;
}

}  // namespace host
