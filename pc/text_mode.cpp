/*
 * Interprets console bytes against the cell array and cursor. Write sorts control codes from
 * characters to store; Put stores one and wraps at the row's end through LineFeed, which scrolls.
 * These methods keep the cursor inside the page, which the cell lookups rely on.
 */
#include "pc/text_mode.h"

#include <algorithm>

namespace pc {
namespace {

constexpr std::uint8_t kBell = 0x07;
constexpr std::uint8_t kBackspace = 0x08;
constexpr std::uint8_t kTab = 0x09;
constexpr std::uint8_t kLineFeed = 0x0A;
constexpr std::uint8_t kCarriageReturn = 0x0D;
constexpr std::uint8_t kTabStop = 8;

std::size_t CellIndex(std::uint32_t column, std::uint32_t row) {
  return static_cast<std::size_t>(row) * kTextColumns + column;
}

}  // namespace

void TextPage::Clear() {
  cells.fill(kTextBlankCell);
  cursor = {};
  ++version;
}

void TextPage::HomeCursor() {
  cursor = {};
  ++version;
}

void TextPage::LineFeed() {
  if (cursor.row + 1u < kTextRows) {
    ++cursor.row;
    return;
  }
  // Read before the fill overwrites the cursor's row. After a wrap from Put the column is already
  // 0, so the attribute comes from the row's first cell.
  const auto attribute =
      static_cast<std::uint16_t>(cells[CellIndex(cursor.column, cursor.row)] & 0xFF00u);
  // The ranges overlap; a forward copy works because the destination starts first.
  std::copy(cells.begin() + kTextColumns, cells.end(), cells.begin());
  std::fill(cells.end() - kTextColumns, cells.end(),
            static_cast<std::uint16_t>(attribute | (kTextBlankCell & 0x00FFu)));
}

void TextPage::Put(std::uint8_t character) {
  std::uint16_t& cell = cells[CellIndex(cursor.column, cursor.row)];
  cell = static_cast<std::uint16_t>((cell & 0xFF00u) | character);
  if (cursor.column + 1u < kTextColumns) {
    ++cursor.column;
    return;
  }
  cursor.column = 0;
  LineFeed();
}

void TextPage::Write(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return;
  for (std::size_t i = 0; i < size; ++i) {
    const std::uint8_t character = data[i];
    switch (character) {
      case kBell:
        break;
      case kBackspace:
        if (cursor.column > 0) --cursor.column;
        break;
      case kTab:
        // At least one space goes out: column 8 runs on to 16, and from 79 the wrap to column 0
        // ends the loop.
        do {
          Put(' ');
        } while (cursor.column % kTabStop != 0);
        break;
      case kLineFeed:
        LineFeed();
        break;
      case kCarriageReturn:
        cursor.column = 0;
        break;
      default:
        Put(character);
        break;
    }
  }
  ++version;
}

}  // namespace pc
