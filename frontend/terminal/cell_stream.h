// The bytes that bring a terminal from the picture it shows to the next one.
//
// The stream remembers the cells it last sent, where the cursor was left and
// which colours are set, and sends only the cells that changed: a cursor move
// in its shortest form (none when the cursor is already there, CUF for a short
// gap on a row or a rewrite of the gap's cells when that is shorter, CUP
// otherwise), an SGR for the colours the cell needs and the previous one did
// not leave set, and the symbol. A half block is drawn upper or lower and a
// flat cell as a space or a full block, whichever needs fewer colour changes.
#pragma once

#include <cstdint>
#include <string>

#include "frontend/terminal/cell_grid.h"
#include "frontend/terminal/terminal_choice.h"

namespace host::term {

class CellStream {
 public:
  explicit CellStream(ColorDepth depth = ColorDepth::kTrue) : depth_(depth) {}

  void SetDepth(ColorDepth depth) {
    depth_ = depth;
    Invalidate();
  }
  // What the terminal shows is unknown (a resize, a resume): the next Encode
  // clears the screen and sends every cell.
  void Invalidate() { valid_ = false; }

  // Appends to `out` what turns the terminal's picture into `next`, and from
  // then on takes `next` as what it shows. `termCols` is the terminal's width:
  // a cell written in its last column leaves the cursor where it cannot be known.
  void Encode(const CellGrid& next, std::uint32_t termCols, std::string& out);

  const CellGrid& shown() const { return shown_; }

 private:
  static constexpr std::uint32_t kUnknown = 0xFFFFFFFFu;

  void MoveTo(const CellGrid& next, std::uint32_t col, std::uint32_t row, std::string& out);
  void EmitCell(const Cell& cell, std::string& out);
  // The bytes of `cell` when drawn with the colours as they stand, or 0 when it
  // cannot be drawn without an SGR.
  std::size_t BytesWithoutSgr(const Cell& cell) const;
  void SetColors(std::uint32_t fg, std::uint32_t bg, std::string& out);
  std::size_t SgrLength(bool foreground, std::uint32_t value) const;
  void AppendSgr(bool foreground, std::uint32_t value, std::string& out) const;

  ColorDepth depth_;
  bool valid_ = false;
  CellGrid shown_;
  std::uint32_t fg_ = kUnknown;
  std::uint32_t bg_ = kUnknown;
  std::uint32_t cursorCol_ = kUnknown;  // screen position, 0-based
  std::uint32_t cursorRow_ = kUnknown;
};

// A symbol as UTF-8.
void AppendUtf8(char32_t symbol, std::string& out);
// Where the locale is not UTF-8, every symbol and text drawn in cells goes
// out as ASCII: a flat cell as a coloured space (never a full block), any
// other character as its nearest ASCII stand-in ('?' at worst).
void SetAsciiCells(bool on);
bool AsciiCells();

}  // namespace host::term
