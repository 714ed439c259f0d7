// Makes the desktop icon from the title logo built into the program: its first
// letter, the "V", light grey on a dark square, one PNG per size.
// Usage: make_icon OUT_DIR SIZE...  writes OUT_DIR/SIZExSIZE/apps/vorlund.png.
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "driver/logo.h"
#include "frontend/capture/png_writer.h"

namespace {

constexpr int kBackground = 64;  // the logo's background index; 127 is full ink

struct Box {
  int left = 0;
  int right = 0;  // exclusive
  int top = 0;
  int bottom = 0;  // exclusive
};

bool Drawn(int x, int y) {
  return LogoImage[y * kLogoWidth + x] != kBackground;
}

// The first run of columns with ink, and the rows it spans.
Box FirstLetter() {
  Box box;
  int x = 0;
  while (x < static_cast<int>(kLogoWidth)) {
    bool any = false;
    for (int y = 0; y < static_cast<int>(kLogoHeight); ++y) any = any || Drawn(x, y);
    if (any) break;
    ++x;
  }
  box.left = x;
  while (x < static_cast<int>(kLogoWidth)) {
    bool any = false;
    for (int y = 0; y < static_cast<int>(kLogoHeight); ++y) any = any || Drawn(x, y);
    if (!any) break;
    ++x;
  }
  box.right = x;
  box.top = kLogoHeight;
  box.bottom = 0;
  for (int y = 0; y < static_cast<int>(kLogoHeight); ++y) {
    for (x = box.left; x < box.right; ++x) {
      if (Drawn(x, y)) {
        box.top = std::min(box.top, y);
        box.bottom = std::max(box.bottom, y + 1);
      }
    }
  }
  return box;
}

// Ink of the letter at a logo pixel, 0-1; nothing outside the letter's box.
double Ink(const Box& box, int x, int y) {
  if (x < box.left || x >= box.right || y < box.top || y >= box.bottom) return 0.0;
  return (LogoImage[y * kLogoWidth + x] - kBackground) / 63.0;
}

// Bilinear ink between logo pixel centres.
double InkAt(const Box& box, double x, double y) {
  const double fx = x - 0.5;
  const double fy = y - 0.5;
  const int x0 = static_cast<int>(std::floor(fx));
  const int y0 = static_cast<int>(std::floor(fy));
  const double tx = fx - x0;
  const double ty = fy - y0;
  return (Ink(box, x0, y0) * (1 - tx) + Ink(box, x0 + 1, y0) * tx) * (1 - ty) +
         (Ink(box, x0, y0 + 1) * (1 - tx) + Ink(box, x0 + 1, y0 + 1) * tx) * ty;
}

bool WriteIcon(const Box& box, int size, const std::string& path, std::string& error) {
  const double margin = 0.14;
  const double side = std::max(box.right - box.left, box.bottom - box.top) / (1 - 2 * margin);
  const double originX = (box.left + box.right) / 2.0 - side / 2;
  const double originY = (box.top + box.bottom) / 2.0 - side / 2;
  constexpr int kSamples = 4;
  const double sharpen = std::max(1.0, size / side);
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size) * size);
  for (int py = 0; py < size; ++py) {
    for (int px = 0; px < size; ++px) {
      double ink = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          const double u = (px + (sx + 0.5) / kSamples) / size;
          const double v = (py + (sy + 0.5) / kSamples) / size;
          // Enlarged, the smoothed edge of the letter is steepened back to
          // about one icon pixel, so big icons stay sharp.
          const double edge = InkAt(box, originX + u * side, originY + v * side);
          ink += std::clamp((edge - 0.5) * sharpen + 0.5, 0.0, 1.0);
        }
      }
      ink /= kSamples * kSamples;
      // A dark ground that lightens towards the bottom, like the flight's horizon.
      const double ground = 0.08 + 0.14 * (py + 0.5) / size;
      const double grey = ground * (1 - ink) + 0.94 * ink;
      pixels[static_cast<std::size_t>(py) * size + px] =
          static_cast<std::uint8_t>(std::lround(std::clamp(grey, 0.0, 1.0) * 255));
    }
  }
  host::Palette8 greys{};
  for (int i = 0; i < 256; ++i) {
    const auto g = static_cast<std::uint8_t>(i);
    greys[i] = {g, g, g};
  }
  host::IndexedImage image;
  image.width = static_cast<std::uint32_t>(size);
  image.height = static_cast<std::uint32_t>(size);
  image.pixels = pixels.data();
  image.palette = &greys;
  const host::Status status = host::WriteIndexedPng(path, image);
  if (!status.ok()) error = status.message();
  return status.ok();
}

void MakeFolders(const std::string& path) {
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    mkdir(path.substr(0, slash).c_str(), 0777);
  }
  mkdir(path.c_str(), 0777);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: make_icon OUT_DIR SIZE...\n", stderr);
    return 2;
  }
  const Box box = FirstLetter();
  if (box.right <= box.left || box.bottom <= box.top) {
    std::fputs("make_icon: the logo has no ink\n", stderr);
    return 1;
  }
  for (int i = 2; i < argc; ++i) {
    const int size = std::atoi(argv[i]);
    if (size < 1 || size > 1024) {
      std::fprintf(stderr, "make_icon: bad size %s\n", argv[i]);
      return 2;
    }
    const std::string dir = std::string(argv[1]) + "/" + argv[i] + "x" + argv[i] + "/apps";
    MakeFolders(dir);
    std::string error;
    if (!WriteIcon(box, size, dir + "/vorlund.png", error)) {
      std::fprintf(stderr, "make_icon: %s\n", error.c_str());
      return 1;
    }
  }
  return 0;
}
