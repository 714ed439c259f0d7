// The PC's text screen as a VGA monitor shows mode 03h: 80 x 25 cells of 9 x 16
// pixels, 720 x 400. Each cell draws its character in the 8 x 16 font in the
// attribute's foreground colour over its background colour, one of the 16
// colours of the text mode (bits 0-3 and 4-6; bit 7 blinks the character).
// The ninth column is the background, except for the line-drawing characters
// C0h-DFh, which continue their eighth column into it so that lines join. The
// cursor is an underline on scan lines 13 and 14 of its cell, in the cell's
// foreground colour.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "pc/text_mode.h"

namespace overlay {

inline constexpr int kTextScreenWidth = 720;
inline constexpr int kTextScreenHeight = 400;

// The 16 colours of the text mode as XRGB (0xFFRRGGBB): black, blue, green,
// cyan, red, magenta, brown, light grey, then the bright eight.
const std::array<std::uint32_t, 16>& TextColours();

struct TextScreenView {
  std::span<const std::uint16_t, pc::kTextCells> cells;
  pc::TextCursor cursor;
  // The phases of the two blinks: the cursor's (every 16 refreshes on a VGA)
  // and the characters' (every 32).
  bool cursorShown = true;
  bool blinkShown = true;
};

// Draws the 720 x 400 picture into `out`, rows `pitchBytes` apart.
void RenderTextScreen(const TextScreenView& view, std::uint32_t* out, std::size_t pitchBytes);

}  // namespace overlay
