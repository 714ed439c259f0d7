/*
 * Encodes a frame as an indexed PNG wholly in memory, then writes it out under a numbered name.
 * The output file is created only after encoding succeeds, so a failure to get memory for the
 * picture touches nothing in the folder. Each failure returns at once, with the folder named
 * before its cause.
 */
#include "frontend/capture/screenshot.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "frontend/base/quote.h"
#include "frontend/capture/output_files.h"
#include "frontend/capture/png_writer.h"
#include "frontend/capture/resource_guard.h"
#include "frontend/capture/upscale.h"

namespace host::capture {

void TakeFrame(const pc::Screen& screen, VideoFrame& frame) {
  // Copying does not grow the destination: frame.pixels must already have room for the whole
  // screen.
  std::copy(screen.pixels.begin(), screen.pixels.end(), frame.pixels.begin());
  frame.palette = *screen.palette;
}

Status SaveScreenshot(const VideoFrame& frame, ScreenshotFormat format, const std::string& dir,
                      std::string& saved) {
  IndexedImage image;
  image.palette = &frame.palette;
  std::vector<std::uint8_t> upscaled;
  std::vector<std::uint8_t> bytes;
  // The 1.9 MB upscaled picture may not be had (the encoder guards its own).
  Status made = Guarded([&] {
    if (format == ScreenshotFormat::kRaw) {
      image.width = pc::kScreenWidth;
      image.height = pc::kScreenHeight;
      image.pixels = frame.pixels.data();
      // 320 x 5 to 200 x 6 is 1600 to 1200, the 4:3 picture.
      image.aspectX = 5;
      image.aspectY = 6;
    } else {
      // UpscaleIndexed checks no bounds, so the buffer needs its full 1600 x 1200 = 1,920,000
      // bytes first.
      upscaled.resize(std::size_t{kScale5x6.width()} * kScale5x6.height());
      UpscaleIndexed(frame.pixels.data(), kScale5x6, upscaled.data());
      image.width = kScale5x6.width();
      image.height = kScale5x6.height();
      image.pixels = upscaled.data();
    }
    return EncodeIndexedPng(image, bytes);
  });
  const std::string shown = Printable(dir);
  if (Status status = std::move(made); !status.ok()) {
    return status.Prefixed("cannot write a screenshot in " + shown + ": ");
  }
  OutputFile file;
  if (Status status = OutputFile::Create(dir, file); !status.ok()) {
    return status.Prefixed("cannot write in " + shown + ": ");
  }
  if (Status status = file.Write(bytes.data(), bytes.size()); !status.ok()) {
    return status.Prefixed("cannot write a screenshot in " + shown + ": ");
  }
  // The number is taken last, once all bytes are written.
  if (Status status = file.CommitNumbered("png", saved); !status.ok()) {
    return status.Prefixed("cannot save in " + shown + ": ");
  }
  return {};
}

}  // namespace host::capture
