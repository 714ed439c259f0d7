// What capture is asked for on the command line: --capture, screenshots and
// recordings, and the range of frames they take in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frontend/capture/media_encoder.h"
#include "frontend/capture/record_plan.h"
#include "frontend/capture/screenshot.h"

namespace host::capture {

struct CaptureSettings {
  std::string captureDir;
  std::string screenshotDir;  // empty: the XDG Pictures folder, else the current one
  ScreenshotFormat screenshotFormat = ScreenshotFormat::kUpscaled;
  std::vector<std::uint64_t> screenshotAt;       // frames to save as screenshots
  std::string recordFile;                        // the whole run (within the range)
  MediaFormat recordFormat = MediaFormat::kGif;  // what the window's recording key makes
  bool recordFormatGiven = false;
  std::uint64_t captureFirst = 1;  // --capture-range: --capture and --record
  std::uint64_t captureLast = UINT64_MAX;
  // What recordings are to be: --record-size, --record-fps and its mode,
  // --record-preset and --quality, and the window's --filter and --aspect.
  RecordRequest record;
};

// Whether --capture-range takes in `frame`: it limits --capture and --record.
inline bool InCaptureRange(const CaptureSettings& settings, std::uint64_t frame) {
  return frame >= settings.captureFirst && frame <= settings.captureLast;
}

}  // namespace host::capture
