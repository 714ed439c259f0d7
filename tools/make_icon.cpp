// Makes the desktop icon from the title logo built into the program: its first
// letter, the "V", light grey on a dark square, one PNG per size, or one
// Windows icon file holding every size.
// Usage: make_icon OUT_DIR SIZE...        writes OUT_DIR/SIZExSIZE/apps/vorlund.png
//        make_icon --ico FILE.ico SIZE...  writes FILE.ico
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "driver/logo.h"
#include "frontend/capture/output_files.h"
#include "frontend/capture/png_writer.h"
#include "frontend/platform/files.h"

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

// The icon's grey levels, `size` x `size`, row by row from the top.
std::vector<std::uint8_t> IconGreys(const Box& box, int size) {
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
  return pixels;
}

bool WriteIcon(const Box& box, int size, const std::string& path, std::string& error) {
  const std::vector<std::uint8_t> pixels = IconGreys(box, size);
  host::capture::Palette8 greys{};
  for (int i = 0; i < 256; ++i) {
    const auto g = static_cast<std::uint8_t>(i);
    greys[i] = {g, g, g};
  }
  host::capture::IndexedImage image;
  image.width = static_cast<std::uint32_t>(size);
  image.height = static_cast<std::uint32_t>(size);
  image.pixels = const_cast<std::uint8_t*>(pixels.data());
  image.palette = &greys;
  const host::Status status = host::capture::WriteIndexedPng(path, image);
  if (!status.ok()) error = status.message();
  return status.ok();
}

void PutLittle(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// One image of an icon file: a 32-bit bottom-up bitmap and its (empty) mask.
std::vector<std::uint8_t> IconBitmap(const std::vector<std::uint8_t>& greys, int size) {
  const auto side = static_cast<std::uint32_t>(size);
  const std::uint32_t maskRow = (side + 31) / 32 * 4;
  std::vector<std::uint8_t> out;
  PutLittle(out, 40, 4);        // the header's size
  PutLittle(out, side, 4);      // width
  PutLittle(out, side * 2, 4);  // height of the picture and its mask
  PutLittle(out, 1, 2);         // planes
  PutLittle(out, 32, 2);        // bits per pixel
  PutLittle(out, 0, 4);         // no compression
  PutLittle(out, side * side * 4 + maskRow * side, 4);
  for (int i = 0; i < 4; ++i) PutLittle(out, 0, 4);
  for (int y = size - 1; y >= 0; --y) {
    for (int x = 0; x < size; ++x) {
      const std::uint8_t g =
          greys[static_cast<std::size_t>(y) * side + static_cast<std::uint32_t>(x)];
      out.insert(out.end(), {g, g, g, 255});
    }
  }
  out.resize(out.size() + static_cast<std::size_t>(maskRow) * side, 0);
  return out;
}

bool WriteIco(const Box& box, const std::vector<int>& sizes, const std::string& path,
              std::string& error) {
  std::vector<std::vector<std::uint8_t>> images;
  images.reserve(sizes.size());
  for (const int size : sizes) images.push_back(IconBitmap(IconGreys(box, size), size));
  std::vector<std::uint8_t> out;
  PutLittle(out, 0, 2);  // reserved
  PutLittle(out, 1, 2);  // an icon
  PutLittle(out, static_cast<std::uint32_t>(images.size()), 2);
  auto offset = static_cast<std::uint32_t>(6 + 16 * images.size());
  for (std::size_t i = 0; i < images.size(); ++i) {
    const auto side = static_cast<std::uint32_t>(sizes[i] >= 256 ? 0 : sizes[i]);
    PutLittle(out, side, 1);
    PutLittle(out, side, 1);
    PutLittle(out, 0, 2);   // no palette, reserved
    PutLittle(out, 1, 2);   // planes
    PutLittle(out, 32, 2);  // bits per pixel
    PutLittle(out, static_cast<std::uint32_t>(images[i].size()), 4);
    PutLittle(out, offset, 4);
    offset += static_cast<std::uint32_t>(images[i].size());
  }
  for (const auto& image : images) out.insert(out.end(), image.begin(), image.end());
  host::capture::OutputFile file;
  host::Status status = host::capture::OutputFile::Create(host::capture::FolderOf(path), file);
  if (status.ok()) status = file.Write(out.data(), out.size());
  if (status.ok()) status = file.CommitAs(path);
  if (!status.ok()) error = path + ": " + status.message();
  return status.ok();
}

void MakeFolders(const std::string& path) {
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    // A folder that is there already will do; a real failure shows when writing.
    static_cast<void>(host::MakeFolder(path.substr(0, slash)));
  }
  static_cast<void>(host::MakeFolder(path));
}

}  // namespace

int main(int argc, char** argv) {
  const bool ico = argc > 1 && std::strcmp(argv[1], "--ico") == 0;
  const int first = ico ? 3 : 2;
  if (argc <= first) {
    std::fputs("usage: make_icon OUT_DIR SIZE... | make_icon --ico FILE.ico SIZE...\n", stderr);
    return 2;
  }
  const Box box = FirstLetter();
  if (box.right <= box.left || box.bottom <= box.top) {
    std::fputs("make_icon: the logo has no ink\n", stderr);
    return 1;
  }
  std::vector<int> sizes;
  for (int i = first; i < argc; ++i) {
    const int size = std::atoi(argv[i]);
    if (size < 1 || size > (ico ? 256 : 1024)) {
      std::fprintf(stderr, "make_icon: bad size %s\n", argv[i]);
      return 2;
    }
    sizes.push_back(size);
  }
  if (ico) {
    std::string error;
    if (!WriteIco(box, sizes, argv[2], error)) {
      std::fprintf(stderr, "make_icon: %s\n", error.c_str());
      return 1;
    }
    return 0;
  }
  for (int i = first; i < argc; ++i) {
    const std::string dir = std::string(argv[1]) + "/" + argv[i] + "x" + argv[i] + "/apps";
    MakeFolders(dir);
    std::string error;
    if (!WriteIcon(box, sizes[static_cast<std::size_t>(i - first)], dir + "/vorlund.png", error)) {
      std::fprintf(stderr, "make_icon: %s\n", error.c_str());
      return 1;
    }
  }
  return 0;
}
