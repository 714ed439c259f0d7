// What the PC shows, as the monitor sees it: the video mode, the first 64,000
// bytes of graphics memory and the DAC, with the DAC's colours already widened
// to 8 bits. The PC hands its host this at every retrace, after every block
// move into graphics memory and at every mode set. It is always the same
// object and follows the PC as it runs, so a host may keep the reference (a
// screenshot key reads the screen as it stands) until the PC boots again;
// whatever keeps a picture copies it. In text mode the text page and its cursor
// are what shows.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "pc/dac.h"
#include "pc/text_mode.h"
#include "pc/video.h"

namespace pc {

// A blank text page, for a screen that shows none.
inline constexpr std::array<std::uint16_t, kTextCells> kBlankTextPage = [] {
  std::array<std::uint16_t, kTextCells> page{};
  page.fill(kTextBlankCell);
  return page;
}();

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
  // Mode 03h: the 80 x 25 cells of the text page at B800h (character in the
  // low byte, attribute in the high; pc/text_mode.h) and the cursor, from
  // machine.video.text. Bumped with every change of a cell or the cursor.
  std::span<const std::uint16_t, kTextCells> textPage{kBlankTextPage};
  TextCursor cursor{};
  std::uint64_t textVersion = 0;
};

}  // namespace pc
