// --frames N: Esc (make code 01h and its keystroke) once frame N has been
// presented, after that frame's scripted keys, so frame N is the last.
#pragma once

#include <cstdint>
#include <optional>

#include "frontend/base/part.h"

namespace host {

class FrameLimitPart : public Part {
 public:
  explicit FrameLimitPart(std::optional<std::uint64_t> last) : last_(last) {}

  void Started(pc::KeyboardInput& keyboard, const pc::Screen& /*screen*/) override {
    keyboard_ = &keyboard;
  }
  Result<Request> Presented(std::uint64_t frame, const pc::Screen& screen) override;
  bool ReadsPixels() const override { return false; }

 private:
  std::optional<std::uint64_t> last_;
  pc::KeyboardInput* keyboard_ = nullptr;
};

}  // namespace host
