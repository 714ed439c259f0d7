// Graphics memory and the BIOS video service (interrupt 10h, function 00h).
//
// The 64 KiB window at segment A000h holds the mode-13h picture, row-major, one
// palette index per byte. Setting mode 13h clears that memory and loads the
// BIOS default palette; setting mode 03h goes back to 80 x 25 text: it clears
// the text page at B800h (pc/text_mode.h) and, for a host, means leaving
// graphics. Every mode set puts the cursor in the top-left corner.
#pragma once

#include <array>
#include <cstdint>

#include "pc/dac.h"
#include "pc/text_mode.h"

namespace pc {

inline constexpr std::uint32_t kVideoWindowBytes = 65'536;
inline constexpr std::uint32_t kScreenWidth = 320;
inline constexpr std::uint32_t kScreenHeight = 200;
inline constexpr std::uint32_t kScreenBytes = kScreenWidth * kScreenHeight;
inline constexpr std::uint8_t kModeText = 0x03;
inline constexpr std::uint8_t kModeGraphics = 0x13;

struct Video {
  std::array<std::uint8_t, kVideoWindowBytes> memory{};
  std::uint8_t mode = kModeText;
  // Bumped at every write into graphics memory (even of the bytes it held).
  std::uint64_t changes = 0;
  // The text page, kept apart from the graphics window: setting mode 13h
  // leaves it as it is.
  TextPage text;

  // Function 00h with AL = mode. Bit 7 of AL would keep the memory (graphics
  // memory and the text page); it is honoured, though this program never sets
  // it.
  void SetMode(std::uint8_t al, Dac& dac);
};

}  // namespace pc
