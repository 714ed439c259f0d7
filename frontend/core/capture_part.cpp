#include "frontend/core/capture_part.h"

#include <string>

#include "frontend/core/exit_codes.h"
#include "pc/machine.h"

namespace host {

Request CapturePart::Open() {
  if (options_.captureDir.empty()) return {};
  std::string error;
  if (!capture_.Open(options_.captureDir, error)) return Request::End(kExitOutput, error);
  return {};
}

Request CapturePart::Presented(std::uint64_t frame, const pc::Screen& /*screen*/) {
  if (!capture_.active() || !InCaptureRange(options_, frame)) return {};
  std::string error;
  // FrameCapture still takes the machine; it is to take `screen` instead.
  if (!capture_.Write(frame, pc::machine, error)) return Request::End(kExitOutput, error);
  return {};
}

}  // namespace host
