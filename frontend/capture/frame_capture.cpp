/*
 * Saves a presented screen as an indexed PNG named after its frame number, in the folder Open
 * accepted.
 */
#include "frontend/capture/frame_capture.h"

#include <cstdio>

#include "frontend/capture/output_files.h"
#include "frontend/capture/png_writer.h"

namespace host::capture {

Status FrameCapture::Open(const std::string& dir) {
  if (Status status = LoadPngWriter(); !status.ok()) return status.Prefixed("--capture: ");
  if (Status status = CheckOutputDir(dir, true); !status.ok())
    return status.Prefixed("--capture: ");
  // Set only after both checks pass, so active() stays false if a first Open fails.
  dir_ = dir;
  return {};
}

std::string FrameCapture::FrameName(std::uint64_t frame) {
  char name[40];
  // Pads to six digits, so 7 gives frame-000007.png; larger numbers run longer, and 20 digits
  // still fit.
  std::snprintf(name, sizeof name, "frame-%06llu.png", static_cast<unsigned long long>(frame));
  return name;
}

Status FrameCapture::Write(std::uint64_t frame, const pc::Screen& screen) const {
  IndexedImage image;
  image.width = pc::kScreenWidth;
  image.height = pc::kScreenHeight;
  image.pixels = screen.pixels.data();
  image.palette = screen.palette;
  return WriteIndexedPng(dir_ + "/" + FrameName(frame), image);
}

}  // namespace host::capture
