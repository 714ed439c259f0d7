/*
 * Turns a grid of cells into escape sequences, in full when the terminal's picture is unknown and
 * otherwise as changes to the grid sent last. Encode walks the rows and for each cell to send
 * calls MoveTo, then EmitCell, which sets colours through SetColors and writes the symbol. The
 * cursor and colour members mirror the terminal's state after the bytes written so far, so code
 * that writes has to keep them in step. SgrLength and BytesWithoutSgr predict what AppendSgr and
 * EmitCell write, and have to change along with them.
 */
#include "frontend/terminal/cell_stream.h"

#include <charconv>

namespace host::term {
namespace {

// Shared by all streams. BytesWithoutSgr and EmitCell both consult it, so that they agree on when
// a full block may be used.
bool asciiCells = false;

// The nearest ASCII character to `symbol`, for a locale that is not UTF-8.
char AsciiStandIn(char32_t symbol) {
  // Each symbol becomes exactly one character, so a row keeps its column count in ASCII.
  switch (symbol) {
    case U'\u00D7':  // multiplication sign
      return 'x';
    case U'\u2010':  // hyphens and dashes
    case U'\u2011':
    case U'\u2012':
    case U'\u2013':
    case U'\u2014':
    case U'\u2212':
      return '-';
    case U'\u2018':  // quotation marks
    case U'\u2019':
      return '\'';
    case U'\u201C':
    case U'\u201D':
      return '"';
    case U'\u2026':  // ellipsis
    case U'\u00B7':  // middle dot
      return '.';
    case U'\u2190':  // arrows
      return '<';
    case U'\u2192':
      return '>';
    case U'\u2191':
      return '^';
    case U'\u2193':
      return 'v';
    case U'\u00A0':  // no-break space, blocks and shades
    case U'\u2580':
    case U'\u2584':
    case U'\u2588':
      return ' ';
    default:
      return '?';
  }
}

void AppendNumber(std::uint32_t value, std::string& out) {
  // Ten digits hold the largest 32-bit value, 4294967295. to_chars writes no terminator, so the
  // length comes from its end pointer.
  char digits[10];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, result.ptr);
}

std::size_t Digits(std::uint32_t value) {
  // Starts at 1 because 0 still takes a digit; 207 goes to 20 and then 2, giving 3.
  std::size_t n = 1;
  while (value >= 10u) {
    value /= 10u;
    ++n;
  }
  return n;
}

std::size_t Utf8Length(char32_t symbol) {
  if (symbol < 0x80u) return 1;
  if (symbol < 0x800u) return 2;
  if (symbol < 0x10000u) return 3;
  return 4;
}

}  // namespace

// Cells that look alike must also compare equal, or Encode would send them again. EmitCell and
// BytesWithoutSgr look for flat and half cells under the upper half block alone, so grids should
// hold cells in this form.
Cell Canonical(Cell cell) {
  switch (cell.symbol) {
    case kSpace:
      return {kUpperHalf, cell.bg, cell.bg};
    case kFullBlock:
      return {kUpperHalf, cell.fg, cell.fg};
    case kLowerHalf:
      // The lower half shows fg at the bottom, so the two colours change places.
      return {kUpperHalf, cell.bg, cell.fg};
    default:
      if (cell.fg == cell.bg) return {kUpperHalf, cell.fg, cell.fg};
      return cell;
  }
}

void SetAsciiCells(bool on) {
  asciiCells = on;
}

bool AsciiCells() {
  return asciiCells;
}

void AppendUtf8(char32_t symbol, std::string& out) {
  const auto c = static_cast<std::uint32_t>(symbol);
  if (c < 0x80u) {
    out += static_cast<char>(c);
  } else if (asciiCells) {
    out += AsciiStandIn(symbol);
  } else if (c < 0x800u) {
    out += static_cast<char>(0xC0u | (c >> 6));
    out += static_cast<char>(0x80u | (c & 0x3Fu));
  } else if (c < 0x10000u) {
    // U+2580, the upper half block, comes out as E2 96 80.
    out += static_cast<char>(0xE0u | (c >> 12));
    out += static_cast<char>(0x80u | ((c >> 6) & 0x3Fu));
    out += static_cast<char>(0x80u | (c & 0x3Fu));
  } else {
    out += static_cast<char>(0xF0u | (c >> 18));
    out += static_cast<char>(0x80u | ((c >> 12) & 0x3Fu));
    out += static_cast<char>(0x80u | ((c >> 6) & 0x3Fu));
    out += static_cast<char>(0x80u | (c & 0x3Fu));
  }
}

void CellStream::Encode(const CellGrid& next, std::uint32_t termCols, std::string& out) {
  // A grid of another size or position cannot be compared cell by cell; `full` also keeps
  // shown_.At from being read in that case.
  const bool full = !valid_ || next.place != shown_.place;
  if (full) {
    // Colours are reset before the clear, since many terminals erase with the current background.
    out += "\x1b[0m\x1b[2J";
    // After the reset the terminal has its default colours, which match no value known here, so
    // the first cell has to set its own.
    fg_ = bg_ = kUnknown;
    cursorCol_ = cursorRow_ = kUnknown;
  }
  const CellRect& place = next.place;
  for (std::uint32_t row = 0; row < place.rows; ++row) {
    for (std::uint32_t col = 0; col < place.cols; ++col) {
      const Cell& cell = next.At(col, row);
      if (!full && cell == shown_.At(col, row)) continue;
      MoveTo(next, col, row, out);
      EmitCell(cell, out);
      const std::uint32_t screenCol = place.col + col;
      // At 80 columns, writing column 79 leaves the cursor waiting to wrap, and terminals differ
      // on where it then stands; the next cell gets an absolute move.
      if (screenCol + 1u >= termCols) {
        cursorCol_ = cursorRow_ = kUnknown;
      } else {
        cursorCol_ = screenCol + 1u;
      }
    }
  }
  shown_ = next;
  valid_ = true;
}

// Compares the byte counts of the possible moves, preferring a rewrite and then CUF on a tie.
// Encode calls it before each EmitCell, and the cursor members are exact when it returns.
void CellStream::MoveTo(const CellGrid& next, std::uint32_t col, std::uint32_t row,
                        std::string& out) {
  const std::uint32_t screenCol = next.place.col + col;
  const std::uint32_t screenRow = next.place.row + row;
  if (cursorRow_ == screenRow && cursorCol_ == screenCol) return;
  // Row 11, column 40 is sent as ESC[12;41H, 8 bytes: 3 fixed, 2 for the row, 1 separator and 2
  // for the column.
  const std::size_t cupBytes =
      3u + Digits(screenRow + 1u) + (screenCol == 0 ? 0u : 1u + Digits(screenCol + 1u));
  // The cursor must be inside the picture, because the gap's cells are looked up at cursorCol_
  // minus the picture's left column, which would wrap below zero.
  if (cursorRow_ == screenRow && cursorCol_ != kUnknown && cursorCol_ < screenCol &&
      cursorCol_ >= next.place.col) {
    const std::uint32_t gap = screenCol - cursorCol_;
    const std::size_t cufBytes = gap == 1u ? 3u : 3u + Digits(gap);
    // The gap's cells are unchanged, so rewriting them as they are is a move too.
    std::size_t rewriteBytes = 0;
    for (std::uint32_t c = cursorCol_ - next.place.col; c < col; ++c) {
      const std::size_t bytes = BytesWithoutSgr(next.At(c, row));
      if (bytes == 0) {
        // One cell that needs a colour change rules the rewrite out: SIZE_MAX fails both
        // comparisons below.
        rewriteBytes = SIZE_MAX;
        break;
      }
      rewriteBytes += bytes;
    }
    if (rewriteBytes <= cufBytes && rewriteBytes <= cupBytes) {
      // None of these cells sets a colour, so the count made above holds to the end of the gap.
      // Three blank cells take 3 bytes as spaces against 4 for ESC[3C.
      for (std::uint32_t c = cursorCol_ - next.place.col; c < col; ++c) {
        EmitCell(next.At(c, row), out);
      }
      cursorCol_ = screenCol;
      return;
    }
    if (cufBytes <= cupBytes) {
      out += "\x1b[";
      if (gap != 1u) AppendNumber(gap, out);
      out += 'C';
      cursorCol_ = screenCol;
      return;
    }
  }
  out += "\x1b[";
  // CUP takes a missing number as 1, so the top left corner needs only ESC[H and the first column
  // no second number.
  if (screenRow != 0 || screenCol != 0) AppendNumber(screenRow + 1u, out);
  if (screenCol != 0) {
    out += ';';
    AppendNumber(screenCol + 1u, out);
  }
  out += 'H';
  cursorRow_ = screenRow;
  cursorCol_ = screenCol;
}

// Follows the choices of EmitCell: 1 byte for a space, 3 for a block in UTF-8.
std::size_t CellStream::BytesWithoutSgr(const Cell& cell) const {
  if (cell.symbol == kUpperHalf) {
    if (cell.fg == cell.bg) {
      if (bg_ == cell.fg) return 1;
      if (fg_ == cell.fg && !asciiCells) return 3;
      return 0;
    }
    // With the colours the other way round the cell can still be drawn, as a lower half block.
    if ((fg_ == cell.fg && bg_ == cell.bg) || (fg_ == cell.bg && bg_ == cell.fg)) return 3;
    return 0;
  }
  return fg_ == cell.fg && bg_ == cell.bg ? Utf8Length(cell.symbol) : 0;
}

// Leaves cursorCol_ to the caller, which knows how many cells it wrote.
void CellStream::EmitCell(const Cell& cell, std::string& out) {
  if (cell.symbol == kUpperHalf && cell.fg == cell.bg) {
    // Flat: a space on the background or a full block in the foreground.
    if (bg_ == cell.fg) {
      out += ' ';
    } else if (fg_ == cell.fg && !asciiCells) {
      AppendUtf8(kFullBlock, out);
    } else {
      // Passing fg_ back leaves the foreground alone; a space shows only the background.
      SetColors(fg_, cell.fg, out);
      out += ' ';
    }
    return;
  }
  if (cell.symbol == kUpperHalf) {
    // Costs both ways of drawing the cell. With pens 1 on 2 set, a cell of 2 over 3 takes 6 bytes
    // of SGR as an upper half but 3 as a lower half, where only the foreground changes to 3.
    const std::size_t upper = (fg_ == cell.fg ? 0u : SgrLength(true, cell.fg)) +
                              (bg_ == cell.bg ? 0u : SgrLength(false, cell.bg));
    const std::size_t lower = (fg_ == cell.bg ? 0u : SgrLength(true, cell.bg)) +
                              (bg_ == cell.fg ? 0u : SgrLength(false, cell.fg));
    if (lower < upper) {
      SetColors(cell.bg, cell.fg, out);
      AppendUtf8(kLowerHalf, out);
    } else {
      SetColors(cell.fg, cell.bg, out);
      AppendUtf8(kUpperHalf, out);
    }
    return;
  }
  SetColors(cell.fg, cell.bg, out);
  AppendUtf8(cell.symbol, out);
}

// Puts both changes into one SGR. kUnknown as an argument means no wish for that colour, and is
// never sent.
void CellStream::SetColors(std::uint32_t fg, std::uint32_t bg, std::string& out) {
  const bool setFg = fg != fg_ && fg != kUnknown;
  const bool setBg = bg != bg_ && bg != kUnknown;
  if (!setFg && !setBg) return;
  out += "\x1b[";
  if (setFg) AppendSgr(true, fg, out);
  if (setFg && setBg) out += ';';
  if (setBg) AppendSgr(false, bg, out);
  out += 'm';
  if (setFg) fg_ = fg;
  if (setBg) bg_ = bg;
}

std::size_t CellStream::SgrLength(bool foreground, std::uint32_t value) const {
  // As AppendSgr writes it, with its separator.
  if (depth_ == ColorDepth::kTrue || depth_ == ColorDepth::kAuto) {
    // White makes 17 bytes: 38;2;255;255;255 and the separator or final m.
    return 8u + Digits((value >> 16) & 0xFFu) + Digits((value >> 8) & 0xFFu) +
           Digits(value & 0xFFu);
  }
  if (value < 8u) return 3u;
  if (value < 16u) return foreground ? 3u : 4u;
  return 6u + Digits(value & 0xFFu);
}

// Writes the parameters alone; SetColors adds the ESC[ and the closing m.
void CellStream::AppendSgr(bool foreground, std::uint32_t value, std::string& out) const {
  if (depth_ == ColorDepth::kTrue || depth_ == ColorDepth::kAuto) {
    out += foreground ? "38;2;" : "48;2;";
    AppendNumber((value >> 16) & 0xFFu, out);
    out += ';';
    AppendNumber((value >> 8) & 0xFFu, out);
    out += ';';
    AppendNumber(value & 0xFFu, out);
    return;
  }
  // Pens 0-15 have the short forms of the 16-colour terminal, 30-37 and 90-97
  // (40-47 and 100-107 for the background).
  if (value < 8u) {
    AppendNumber((foreground ? 30u : 40u) + value, out);
  } else if (value < 16u) {
    // Pen 12 becomes 94 as a foreground and 104 as a background.
    AppendNumber((foreground ? 90u : 100u) + value - 8u, out);
  } else {
    out += foreground ? "38;5;" : "48;5;";
    AppendNumber(value & 0xFFu, out);
  }
}

}  // namespace host::term
