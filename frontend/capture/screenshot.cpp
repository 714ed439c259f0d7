#include "frontend/capture/screenshot.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "frontend/capture/output_files.h"
#include "frontend/capture/png_writer.h"
#include "frontend/capture/upscale.h"
#include "pc/machine.h"

namespace host {

void TakeFrame(VideoFrame& frame) {
  std::memcpy(frame.pixels.data(), pc::machine.video.memory.data(), pc::kScreenBytes);
  frame.palette = pc::ExpandPalette(pc::machine.dac);
}

bool SaveScreenshot(const VideoFrame& frame, ScreenshotFormat format, const std::string& dir,
                    std::string& saved, std::string& error) {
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
    try {
      upscaled.resize(std::size_t{kScale5x6.width()} * kScale5x6.height());
    } catch (const std::bad_alloc&) {
      error = "cannot write a screenshot in " + dir + ": " + std::strerror(ENOMEM);
      return false;
    }
    UpscaleIndexed(frame.pixels.data(), kScale5x6, upscaled.data());
    image.width = kScale5x6.width();
    image.height = kScale5x6.height();
    image.pixels = upscaled.data();
  }
  std::string temporary;
  if (!MakeTemporaryFile(dir + "/vorlund.png", temporary, error)) return false;
  if (!WriteIndexedPngAs(temporary, "a screenshot in " + dir, image, error)) {
    std::remove(temporary.c_str());  // the empty file, when it could not even be opened
    return false;
  }
  return ClaimNumberedName(temporary, dir, "png", saved, error);
}

}  // namespace host
