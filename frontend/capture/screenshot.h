// Screenshots: the screen as the PC shows it, as an 8-bit indexed PNG named
// vorlund-NNNN.png in the screenshot folder, never overwriting a file.
//   raw       320 x 200, with a pHYs chunk that records the 5:6 pixel aspect
//   upscaled  1600 x 1200, 5 x 6 nearest-neighbour: aspect-correct, still indexed
#pragma once

#include <string>

#include "frontend/capture/media_encoder.h"
#include "frontend/platform/result.h"
#include "pc/screen.h"

namespace host::capture {

enum class ScreenshotFormat { kRaw, kUpscaled };

// Saves `frame` in `dir`; returns the file's name in `saved`.
Status SaveScreenshot(const VideoFrame& frame, ScreenshotFormat format, const std::string& dir,
                      std::string& saved);

// A copy of what `screen` shows, to keep beyond the PC's call.
void TakeFrame(const pc::Screen& screen, VideoFrame& frame);

}  // namespace host::capture
