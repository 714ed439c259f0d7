#include "frontend/capture/frame_capture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "frontend/capture/png_writer.h"

namespace host {

bool FrameCapture::Open(const std::string& dir, std::string& error) {
  struct stat info {};
  if (stat(dir.c_str(), &info) != 0) {
    if (mkdir(dir.c_str(), 0777) != 0) {
      error = "--capture: cannot create folder " + dir + ": " + std::strerror(errno);
      return false;
    }
  } else if (!S_ISDIR(info.st_mode)) {
    error = "--capture: " + dir + " is not a folder";
    return false;
  }
  if (access(dir.c_str(), W_OK | X_OK) != 0) {
    error = "--capture: cannot write to folder " + dir + ": " + std::strerror(errno);
    return false;
  }
  dir_ = dir;
  return true;
}

std::string FrameCapture::FrameName(std::uint64_t frame) {
  char name[40];
  std::snprintf(name, sizeof name, "frame-%06llu.png", static_cast<unsigned long long>(frame));
  return name;
}

bool FrameCapture::Write(std::uint64_t frame, const pc::Machine& machine, std::string& error) {
  const Palette8 palette = pc::ExpandPalette(machine.dac);
  IndexedImage image;
  image.width = pc::kScreenWidth;
  image.height = pc::kScreenHeight;
  image.pixels = machine.video.memory.data();
  image.palette = &palette;
  return WriteIndexedPng(dir_ + "/" + FrameName(frame), image, error);
}

}  // namespace host
