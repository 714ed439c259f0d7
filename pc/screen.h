// What the PC shows, as the monitor would see it at this moment: the video
// mode, the first 64,000 bytes of graphics memory and the DAC, with the DAC's
// colours already widened to 8 bits, and the text page with its cursor. The PC hands it to its host
// at every retrace and after every block move into graphics memory; it stays valid only for that
// call, so whatever keeps a picture copies it.
#pragma once

#include <cstdint>
#include <span>

#include "pc/dac.h"
#include "pc/text_mode.h"
#include "pc/video.h"

namespace pc {

struct Screen {
  std::uint8_t mode = kModeText;
  // Mode 13h: one palette index per pixel, row-major, 320 x 200.
  std::span<const std::uint8_t, kScreenBytes> pixels;
  // Each 6-bit DAC value v as round(v * 255 / 63), computed once per change
  // of the DAC, not once per consumer.
  const Palette8* palette = nullptr;
  // Bumped whenever graphics memory or the DAC change, so that a consumer can
  // tell an unchanged picture without comparing it.
  std::uint64_t pixelsVersion = 0;
  std::uint64_t paletteVersion = 0;
  // Mode 03h: the 80 x 25 cells of the text page at B800h (character in the
  // low byte, attribute in the high; pc/text_mode.h) and the cursor, from
  // machine.video.text. Bumped with every change of a cell or the cursor.
  std::span<const std::uint16_t, kTextCells> textPage;
  TextCursor cursor;
  std::uint64_t textVersion = 0;
};

}  // namespace pc
