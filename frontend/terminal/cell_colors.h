// The colour a terminal is sent for each picture colour: the exact 0xRRGGBB in
// truecolor, else a pen of the xterm 256-colour palette (its colour cube and
// grey ramp, 16-255, whose colours every terminal shares) or of the 16 ANSI
// colours (as xterm shows them).
//
// Pens are chosen by a perceptual distance, in the Oklab colour space, so that
// a dull colour keeps its hue rather than going to the grey nearest in plain
// RGB. A half-block cell shows two pixels: where both fall between pens, the
// pair of pens whose mix (in linear light) comes closest to the pair of colours
// is taken, swapped from one cell to the next where both halves are one colour,
// which reads as an ordered two-pen pattern.
#pragma once

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "frontend/terminal/terminal_choice.h"
#include "pc/dac.h"

namespace host::term {

using ColorTable = std::array<std::uint32_t, 256>;

std::uint32_t PackRgb(std::uint8_t r, std::uint8_t g, std::uint8_t b);
// What a pen of the 256-colour palette shows (xterm's default colours).
std::uint32_t XtermColor(std::uint8_t pen);
// What a pen 0-15 shows, as xterm's defaults.
std::uint32_t AnsiColor(std::uint8_t pen);
std::uint8_t Nearest256(std::uint32_t rgb);
std::uint8_t Nearest16(std::uint32_t rgb);
// The colour of `rgb` at `depth`: itself in truecolor, else a pen.
std::uint32_t ColorAtDepth(std::uint32_t rgb, ColorDepth depth);
// What the terminal shows for `value` sent at `depth` (a pen's colour, or the
// colour itself in truecolor).
std::uint32_t ShownColor(std::uint32_t value, ColorDepth depth);

void MapPalette(const pc::Palette8& palette, ColorDepth depth, ColorTable& table);

struct Oklab {
  float l = 0;
  float a = 0;
  float b = 0;
};
Oklab ToOklab(std::uint32_t rgb);
// The colour of two pixels seen together: their mean in linear light.
Oklab MixOklab(std::uint32_t first, std::uint32_t second);
float Distance(const Oklab& x, const Oklab& y);

// The pens of half-block cells, remembered per pair of colours.
class PenPairs {
 public:
  struct Pair {
    std::uint32_t top = 0;
    std::uint32_t bottom = 0;
  };
  explicit PenPairs(ColorDepth depth = ColorDepth::kTrue) { SetDepth(depth); }
  void SetDepth(ColorDepth depth);
  // The pens for a cell whose upper and lower pixels are `top` and `bottom`
  // (0xRRGGBB); `odd` for every other cell, to alternate a pair on one colour.
  Pair For(std::uint32_t top, std::uint32_t bottom, bool odd);

 private:
  struct Pen {
    std::uint32_t value;  // the pen number
    std::uint32_t rgb;    // what it shows
    Oklab lab;
    std::array<float, 3> linear;
  };
  Pair Choose(std::uint32_t top, std::uint32_t bottom);
  void Nearest(const Oklab& lab, std::vector<std::size_t>& out) const;

  ColorDepth depth_ = ColorDepth::kTrue;
  std::vector<Pen> pens_;
  std::unordered_map<std::uint64_t, Pair> cache_;
  std::vector<std::size_t> near_;
};

}  // namespace host::term
