/*
 * Writes the presented frames in the capture range to a folder, if one was named.
 */
#include "frontend/capture/capture_part.h"

namespace host::capture {

Status CapturePart::Open() {
  if (options_.captureDir.empty()) return {};
  return capture_.Open(options_.captureDir);
}

Result<Request> CapturePart::Presented(std::uint64_t frame, const pc::Screen& screen) {
  // Without a folder Open leaves capture_ inactive, so this returns early.
  if (!capture_.active() || !InCaptureRange(options_, frame)) return {};
  if (const Status status = capture_.Write(frame, screen); !status.ok()) {
    return status.error().Prefixed("--capture: ");
  }
  return {};
}

}  // namespace host::capture
