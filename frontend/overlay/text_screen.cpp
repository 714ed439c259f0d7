/*
 * Turns character cells into pixels, one cell after another. RenderTextScreen splits a cell into
 * character and attribute, settles its colours, blink and cursor, and then writes its 9 x 16
 * pixels from the rows Glyph returns. Each pixel of the picture is written, as foreground or
 * background, so `out` need not be cleared first, but it must have room for all 400 rows.
 */
#include "frontend/overlay/text_screen.h"

#include "frontend/overlay/font.h"

namespace overlay {
namespace {

// Eight font columns and the ninth; 80 cells make 720 pixels.
constexpr int kCellWidth = 9;
// Scan lines count from 0 at the top of the cell, and both limits are included.
constexpr int kCursorFirstLine = 13;
constexpr int kCursorLastLine = 14;

}  // namespace

const std::array<std::uint32_t, 16>& TextColours() {
  static constexpr std::array<std::uint32_t, 16> kColours = {
      0xFF000000u, 0xFF0000AAu, 0xFF00AA00u, 0xFF00AAAAu, 0xFFAA0000u, 0xFFAA00AAu,
      0xFFAA5500u, 0xFFAAAAAAu, 0xFF555555u, 0xFF5555FFu, 0xFF55FF55u, 0xFF55FFFFu,
      0xFFFF5555u, 0xFFFF55FFu, 0xFFFFFF55u, 0xFFFFFFFFu,
  };
  return kColours;
}

void RenderTextScreen(const TextScreenView& view, std::uint32_t* out, std::size_t pitchBytes) {
  const auto& colours = TextColours();
  auto* base = reinterpret_cast<std::uint8_t*>(out);
  for (std::uint32_t row = 0; row < pc::kTextRows; ++row) {
    for (std::uint32_t column = 0; column < pc::kTextColumns; ++column) {
      const std::uint16_t cell = view.cells[row * pc::kTextColumns + column];
      const auto character = static_cast<std::uint8_t>(cell & 0xFFu);
      const auto attribute = static_cast<std::uint8_t>(cell >> 8);
      // Three bits only, as bit 7 is the blink: attribute 1Eh is yellow (14) on blue (1).
      const std::uint32_t background = colours[(attribute >> 4) & 0x07u];
      std::uint32_t foreground = colours[attribute & 0x0Fu];
      // The hidden phase draws the character in its background colour, so the cell itself is still
      // painted.
      if ((attribute & 0x80u) != 0 && !view.blinkShown) foreground = background;
      const bool lineDrawing = character >= 0xC0 && character <= 0xDF;
      const bool cursorHere =
          view.cursorShown && view.cursor.row == row && view.cursor.column == column;
      const auto glyph = Glyph(character);
      for (int y = 0; y < kGlyphHeight; ++y) {
        std::uint32_t bits = glyph[static_cast<std::size_t>(y)];
        // The cursor replaces the glyph's own row with a full one.
        if (cursorHere && y >= kCursorFirstLine && y <= kCursorLastLine) bits = 0xFF;
        // Nine dots: the ninth repeats the eighth for line drawing and the cursor.
        const std::uint32_t ninth = (lineDrawing || cursorHere) ? (bits & 1u) : 0u;
        // The font's columns move to bits 8 to 1 and the ninth takes bit 0, so the mask 100h >> x
        // below runs from left to right.
        const std::uint32_t dots = (bits << 1) | ninth;
        auto* line =
            reinterpret_cast<std::uint32_t*>(base + (static_cast<std::size_t>(row) * kGlyphHeight +
                                                     static_cast<std::size_t>(y)) *
                                                        pitchBytes) +
            column * kCellWidth;
        for (int x = 0; x < kCellWidth; ++x) {
          line[x] = (dots & (0x100u >> x)) != 0 ? foreground : background;
        }
      }
    }
  }
}

}  // namespace overlay
