// What the PC shows, as the monitor sees it: the video mode, the first 64,000
// bytes of graphics memory and the DAC, with the DAC's colours already widened
// to 8 bits. The PC hands its host this at every retrace, after every block
// move into graphics memory and at every mode set. It is always the same
// object and follows the PC as it runs, so a host may keep the reference (a
// screenshot key reads the screen as it stands) until the PC boots again;
// whatever keeps a picture copies it. A text page joins these fields once the
// PC shows text modes.
#pragma once

#include <cstdint>
#include <span>

#include "pc/dac.h"
#include "pc/video.h"

namespace pc {

struct Screen {
  std::uint8_t mode = kModeText;
  // Mode 13h: one palette index per pixel, row-major, 320 x 200.
  std::span<const std::uint8_t, kScreenBytes> pixels;
  // Each 6-bit DAC value v as round(v * 255 / 63), computed once per change
  // of the DAC, not once per consumer.
  const Palette8* palette = nullptr;
  // Bumped whenever graphics memory is written or a DAC entry changes, so
  // that a consumer can tell an unchanged picture without comparing it. They
  // only grow, over boots too.
  std::uint64_t pixelsVersion = 0;
  std::uint64_t paletteVersion = 0;
};

}  // namespace pc
