#include "frontend/capture/capture_part.h"

namespace host::capture {

Request CapturePart::Open() {
  if (options_.captureDir.empty()) return {};
  if (const Status status = capture_.Open(options_.captureDir); !status.ok()) {
    return Request::End(status.exitCode(), status.message());
  }
  return {};
}

Request CapturePart::Presented(std::uint64_t frame, const pc::Screen& screen) {
  if (!capture_.active() || !InCaptureRange(options_, frame)) return {};
  if (const Status status = capture_.Write(frame, screen); !status.ok()) {
    return Request::End(status.exitCode(), "--capture: " + status.message());
  }
  return {};
}

}  // namespace host::capture
