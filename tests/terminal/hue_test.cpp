// The landscape keeps its hue with fewer colours: over a fixed run of captured
// frames, the mean hue of the half-block cells' colours (the circular mean in
// Oklab, weighted by chroma, colours close to black left out) at 256 colours
// is within 10 degrees of the truecolor cells' hue, frame by frame. The figure
// at 16 colours is shown too, unbounded: its pens hold no dull olive, and the
// nearest mix is grey.
//
// usage: terminal_hue_test FRAMES_DIR
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "frontend/terminal/cell_colors.h"
#include "frontend/terminal/frame_encoder.h"
#include "tests/support/png_reader.h"

namespace {

using namespace host::term;

// Lightness below which a colour counts as black and has no hue to speak of.
constexpr float kBlack = 0.2f;
constexpr double kPi = 3.14159265358979323846;

struct Hue {
  double a = 0;
  double b = 0;
  double Degrees() const { return std::atan2(b, a) * 180.0 / kPi; }
};

Hue HueOf(const CellGrid& grid, ColorDepth depth) {
  Hue hue;
  for (const Cell& cell : grid.cells) {
    for (const std::uint32_t value : {cell.fg, cell.bg}) {
      const Oklab lab = ToOklab(ShownColor(value, depth));
      if (lab.l < kBlack) continue;
      // Weighted by chroma: the sum of the (a, b) vectors themselves.
      hue.a += lab.a;
      hue.b += lab.b;
    }
  }
  return hue;
}

double AngleBetween(double x, double y) {
  double d = std::fmod(std::fabs(x - y), 360.0);
  return d > 180.0 ? 360.0 - d : d;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: terminal_hue_test FRAMES_DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  // 100 frames spread over the flight captured: every third of the first 300.
  struct Case {
    ColorDepth depth;
    const char* name;
    double bound;  // 0: shown only
  };
  const Case cases[] = {{ColorDepth::k256, "256", 10.0}, {ColorDepth::k16, "16", 0.0}};
  const TerminalSize size{120, 40, 0, 0};
  FrameEncoder truecolor;
  truecolor.Configure({DrawMode::kHalf, ColorDepth::kTrue}, size);
  std::vector<FrameEncoder> fewer(std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    fewer[i].Configure({DrawMode::kHalf, cases[i].depth}, size);
  }
  std::vector<double> worst(std::size(cases), 0.0);
  int frames = 0;
  int failed = 0;
  std::string bytes;
  for (int n = 1; n <= 300; n += 3) {
    char name[32];
    std::snprintf(name, sizeof name, "/frame-%06d.png", n);
    IndexedPng png;
    if (!ReadIndexedPng(dir + name, png) || png.pixels.size() != pc::kScreenBytes) {
      std::fprintf(stderr, "cannot read %s%s\n", dir.c_str(), name);
      return 1;
    }
    pc::Palette8 palette{};
    for (std::size_t i = 0; i < png.palette.size() && i < palette.size(); ++i) {
      palette[i] = png.palette[i];
    }
    const Pixels pixels(png.pixels.data(), pc::kScreenBytes);
    bytes.clear();
    truecolor.Encode(pixels, palette, bytes);
    const double want = HueOf(truecolor.cells(), ColorDepth::kTrue).Degrees();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
      bytes.clear();
      fewer[i].Encode(pixels, palette, bytes);
      const double got = HueOf(fewer[i].cells(), cases[i].depth).Degrees();
      const double off = AngleBetween(got, want);
      if (off > worst[i]) worst[i] = off;
      if (cases[i].bound > 0.0 && off > cases[i].bound) {
        ++failed;
        if (failed <= 10) {
          std::printf("FAIL frame %d at %s colours: hue %.1f, truecolor %.1f (%.1f apart)\n", n,
                      cases[i].name, got, want, off);
        }
      }
    }
    ++frames;
  }
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    std::printf("%s colours: %d frames, worst %.1f degrees from truecolor", cases[i].name, frames,
                worst[i]);
    if (cases[i].bound > 0.0) std::printf(" (bound %.0f)", cases[i].bound);
    std::printf("\n");
  }
  return failed == 0 ? 0 : 1;
}
