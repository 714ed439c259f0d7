// The 80 x 25 colour text page of mode 03h, at segment B800h, and the BIOS
// cursor on it.
//
// Each cell is one word: the character (code page 437) in the low byte, its
// attribute in the high byte (foreground in bits 0-3, background in 4-6,
// blink in 7), row-major from the top-left corner. The BIOS mode set clears
// the page to spaces in light grey on black (0720h) and puts the cursor in the
// top-left corner. Console output of DOS writes through the BIOS teletype:
//  - a printable character goes into the cell under the cursor, keeping that
//    cell's attribute, and the cursor moves on; after column 79 it goes to the
//    start of the next line at once;
//  - CR goes to column 0; LF goes one row down; BS goes one column left,
//    not past column 0 and without erasing; BEL only sounds (no glyph, no
//    move); TAB writes spaces up to the next column that is a multiple of 8,
//    as DOS expands tabs on the console;
//  - a line feed on row 24 scrolls the page up one row; the new bottom row is
//    spaces with the attribute of the cell under the cursor.
// Nothing here touches graphics memory; in mode 13h, which does not show the
// page, console output still lands in it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace pc {

inline constexpr std::uint32_t kTextColumns = 80;
inline constexpr std::uint32_t kTextRows = 25;
inline constexpr std::uint32_t kTextCells = kTextColumns * kTextRows;
inline constexpr std::uint8_t kTextDefaultAttribute = 0x07;
inline constexpr std::uint16_t kTextBlankCell = 0x0720;

struct TextCursor {
  std::uint8_t column = 0;
  std::uint8_t row = 0;
  bool operator==(const TextCursor&) const = default;
};

struct TextPage {
  std::array<std::uint16_t, kTextCells> cells = Blank();
  TextCursor cursor;
  // Bumped whenever a cell or the cursor changes.
  std::uint64_t version = 0;

  // What the BIOS mode set does to the page: all blank, cursor home.
  void Clear();
  // The cursor alone goes home (a mode set that keeps the memory).
  void HomeCursor();
  // Console output of `size` bytes, through the teletype rules above.
  void Write(const std::uint8_t* data, std::size_t size);

 private:
  static constexpr std::array<std::uint16_t, kTextCells> Blank() {
    std::array<std::uint16_t, kTextCells> blank{};
    blank.fill(kTextBlankCell);
    return blank;
  }
  void Put(std::uint8_t character);
  void LineFeed();
};

}  // namespace pc
