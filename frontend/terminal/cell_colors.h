// The colour a terminal is sent for each palette entry: the exact 0xRRGGBB in
// truecolor, else the nearest pen of the xterm 256-colour palette (its colour
// cube and grey ramp, 16-255, whose colours every terminal shares) or of the
// 16 ANSI colours (as xterm shows them).
#pragma once

#include <array>
#include <cstdint>

#include "frontend/terminal/terminal_choice.h"
#include "pc/dac.h"

namespace host::term {

using ColorTable = std::array<std::uint32_t, 256>;

std::uint32_t PackRgb(std::uint8_t r, std::uint8_t g, std::uint8_t b);
// What a pen of the 256-colour palette shows (xterm's default colours).
std::uint32_t XtermColor(std::uint8_t pen);
std::uint8_t Nearest256(std::uint32_t rgb);
std::uint8_t Nearest16(std::uint32_t rgb);
// The colour of `rgb` at `depth`: itself in truecolor, else a pen.
std::uint32_t ColorAtDepth(std::uint32_t rgb, ColorDepth depth);

void MapPalette(const pc::Palette8& palette, ColorDepth depth, ColorTable& table);

}  // namespace host::term
