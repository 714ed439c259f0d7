#include "frontend/capture/screenshot.h"

#include <algorithm>
#include <vector>

#include "frontend/capture/output_files.h"
#include "frontend/capture/png_writer.h"
#include "frontend/capture/upscale.h"
#include "frontend/core/quote.h"

namespace host {

void TakeFrame(const pc::Screen& screen, VideoFrame& frame) {
  std::copy(screen.pixels.begin(), screen.pixels.end(), frame.pixels.begin());
  frame.palette = *screen.palette;
}

Status SaveScreenshot(const VideoFrame& frame, ScreenshotFormat format, const std::string& dir,
                      std::string& saved) {
  IndexedImage image;
  image.palette = &frame.palette;
  std::vector<std::uint8_t> upscaled;
  if (format == ScreenshotFormat::kRaw) {
    image.width = pc::kScreenWidth;
    image.height = pc::kScreenHeight;
    image.pixels = frame.pixels.data();
    image.aspectX = 5;
    image.aspectY = 6;
  } else {
    upscaled.resize(std::size_t{kScale5x6.width()} * kScale5x6.height());
    UpscaleIndexed(frame.pixels.data(), kScale5x6, upscaled.data());
    image.width = kScale5x6.width();
    image.height = kScale5x6.height();
    image.pixels = upscaled.data();
  }
  const std::string shown = Printable(dir);
  std::vector<std::uint8_t> bytes;
  if (Status status = EncodeIndexedPng(image, bytes); !status.ok()) {
    return status.Prefixed("cannot write a screenshot in " + shown + ": ");
  }
  OutputFile file;
  if (Status status = OutputFile::Create(dir, file); !status.ok()) {
    return status.Prefixed("cannot write in " + shown + ": ");
  }
  if (Status status = file.Write(bytes.data(), bytes.size()); !status.ok()) {
    return status.Prefixed("cannot write a screenshot in " + shown + ": ");
  }
  if (Status status = file.CommitNumbered("png", saved); !status.ok()) {
    return status.Prefixed("cannot save in " + shown + ": ");
  }
  return {};
}

}  // namespace host
