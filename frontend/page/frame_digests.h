// The page's test hook: the digest of graphics memory as each of the last
// 4096 frames left it, for comparing the page with the native program frame
// by frame.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "frontend/base/digest.h"
#include "frontend/base/part.h"

namespace host {

class FrameDigests : public Part {
 public:
  // About a minute of frames.
  static constexpr std::size_t kKept = 4096;

  void Started(pc::KeyboardInput& /*keyboard*/, const pc::Screen& /*screen*/) override {
    last_ = 0;
  }
  Result<Request> Presented(std::uint64_t frame, const pc::Screen& screen) override {
    digests_[frame % kKept] = Fnv1a32(screen.pixels.data(), screen.pixels.size());
    last_ = frame;
    return {};
  }
  // The digest as frame `frame` left graphics memory, or -1 when that frame
  // has not been presented yet or is too long ago to be kept.
  std::int64_t Of(std::uint64_t frame) const {
    if (frame == 0 || frame > last_ || last_ - frame >= kKept) return -1;
    return digests_[frame % kKept];
  }

 private:
  std::array<std::uint32_t, kKept> digests_{};
  std::uint64_t last_ = 0;
};

}  // namespace host
