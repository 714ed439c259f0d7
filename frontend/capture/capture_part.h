// --capture DIR: every presented frame within --capture-range as a PNG file.
// A thin adapter over the capture room's FrameCapture.
#pragma once

#include "frontend/base/part.h"
#include "frontend/capture/capture_settings.h"
#include "frontend/capture/frame_capture.h"

namespace host::capture {

class CapturePart : public Part {
 public:
  explicit CapturePart(const CaptureSettings& options) : options_(options) {}

  // The folder is checked (and made) once the other outputs are known good.
  Status Open() override;
  Result<Request> Presented(std::uint64_t frame, const pc::Screen& screen) override;
  bool ReadsPixels() const override { return !options_.captureDir.empty(); }

 private:
  const CaptureSettings& options_;
  FrameCapture capture_;
};

}  // namespace host::capture
