/*
 * Lays text out as lines positioned within the picture, then draws them in one of two ways.
 * LayOutText decodes the UTF-8 strings and fixes position and width; PaintText puts the lines into
 * a cell grid, while AppendText writes them straight to the terminal as escape sequences. Both
 * draw lines in order, so a later line covers an earlier one where they meet. Widths count one
 * column per decoded character.
 */
#include "frontend/terminal/cell_text.h"

#include <algorithm>

#include "frontend/terminal/cell_stream.h"

namespace host::term {
namespace {

// Pen numbers or 0xRRGGBB, depending on the depth given to ColorsOf.
struct Colors {
  std::uint32_t fg;
  std::uint32_t bg;
};

// White on dark blue for the help, light grey on black for the status line.
Colors ColorsOf(bool strong, ColorDepth depth) {
  switch (depth) {
    case ColorDepth::k256:
      return strong ? Colors{231, 18} : Colors{252, 16};
    case ColorDepth::k16:
      return strong ? Colors{15, 4} : Colors{7, 0};
    default:
      return strong ? Colors{0xFFFFFF, 0x102060} : Colors{0xD0D0D0, 0x000000};
  }
}

// ` text ` cut to `width`.
std::u32string Spaced(std::string_view text, std::size_t width) {
  std::u32string line(1, U' ');
  line.append(DecodeUtf8(text));
  line.push_back(U' ');
  // A text that is too long loses its end and the closing space, but keeps the leading one.
  if (line.size() > width) line.resize(width);
  return line;
}

std::u32string Padded(std::u32string text, std::size_t width) {
  // Cut first, or the subtraction below would wrap around for a text longer than `width`.
  if (text.size() > width) text.resize(width);
  text.append(width - text.size(), U' ');
  return text;
}

}  // namespace

// The lead byte gives the sequence's length and the top bits of the value, and each further byte
// adds six. E2 80 A6 starts as 2, becomes 0x80 and then 0x2026, the ellipsis.
std::u32string DecodeUtf8(std::string_view text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t length = 1;
    char32_t value = c;
    if (c >= 0xF0u) {
      length = 4;
      value = c & 0x07u;
    } else if (c >= 0xE0u) {
      length = 3;
      value = c & 0x0Fu;
    } else if (c >= 0xC0u) {
      length = 2;
      value = c & 0x1Fu;
    } else if (c >= 0x80u) {
      // A continuation byte with no lead byte before it counts as one character.
      value = U'?';
    }
    // A sequence cut off by the end of the text becomes a single '?', and nothing is read past the
    // end.
    if (i + length > text.size()) {
      out += U'?';
      break;
    }
    for (std::size_t k = 1; k < length; ++k) {
      value = (value << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3Fu);
    }
    // Control characters such as ESC or a newline would move the cursor or start a sequence, so
    // they take up a blank cell instead.
    out += value < 0x20u ? U' ' : value;
    i += length;
  }
  return out;
}

CellText LayOutText(const CellRect& place, const std::vector<HelpEntry>& help,
                    std::string_view status, std::string_view label, std::string_view note) {
  CellText text;
  // Also keeps place.rows - 1 for the status line from wrapping below zero.
  if (place.cols == 0 || place.rows == 0) return text;
  if (!help.empty()) {
    std::size_t keysWidth = 0;
    std::size_t whatWidth = 0;
    std::vector<std::pair<std::u32string, std::u32string>> rows;
    for (const HelpEntry& entry : help) {
      // Decoded before measuring, since the columns are as wide as their characters, not their
      // bytes.
      rows.emplace_back(DecodeUtf8(entry.keys), DecodeUtf8(entry.what));
      keysWidth = std::max(keysWidth, rows.back().first.size());
      whatWidth = std::max(whatWidth, rows.back().second.size());
    }
    // The 6 is two blanks at the left, between the columns and at the right. Keys of 10 and
    // descriptions of 20 make a box of 36, which starts at column 22 of 80.
    const std::size_t width = std::min<std::size_t>(place.cols, keysWidth + whatWidth + 6u);
    // Two more rows leave a blank one above and below the entries; a picture with fewer rows loses
    // the bottom of the box.
    const std::size_t height = std::min<std::size_t>(place.rows, rows.size() + 2u);
    const auto col = static_cast<std::uint32_t>((place.cols - width) / 2u);
    const auto row = static_cast<std::uint32_t>((place.rows - height) / 2u);
    for (std::size_t r = 0; r < height; ++r) {
      std::u32string line;
      if (r > 0 && r <= rows.size()) {
        const auto& [keys, what] = rows[r - 1u];
        line.assign(2, U' ');
        line.append(Padded(keys, keysWidth));
        line.append(2, U' ');
        line.append(what);
      }
      text.lines.push_back({col, row + static_cast<std::uint32_t>(r), Padded(line, width), true});
    }
  }
  if (!label.empty()) {
    text.lines.push_back({0, 0, Spaced(label, place.cols), false});
  }
  if (!note.empty()) {
    // Without a label the note moves up to the top row. With one, a picture a single row high has
    // no place for the note.
    const std::uint32_t row = label.empty() ? 0u : 1u;
    if (row < place.rows) text.lines.push_back({0, row, Spaced(note, place.cols), false});
  }
  if (!status.empty()) {
    const std::u32string line = Spaced(status, place.cols);
    // Spaced has cut the line to the picture's width, so the column cannot go below zero.
    text.lines.push_back(
        {static_cast<std::uint32_t>(place.cols - line.size()), place.rows - 1u, line, false});
  }
  return text;
}

void PaintText(const CellText& text, ColorDepth depth, CellGrid& grid) {
  for (const CellText::Line& line : text.lines) {
    // The text may have been laid out for a larger picture than this grid, so rows and columns are
    // both checked.
    if (line.row >= grid.place.rows) continue;
    const Colors colors = ColorsOf(line.strong, depth);
    for (std::size_t i = 0; i < line.text.size() && line.col + i < grid.place.cols; ++i) {
      // In canonical form a blank becomes a flat cell of the background, which the stream can
      // compare and draw cheaply.
      grid.At(line.col + static_cast<std::uint32_t>(i), line.row) =
          Canonical({line.text[i], colors.fg, colors.bg});
    }
  }
}

void AppendText(const CellText& text, const CellRect& place, ColorDepth depth, std::string& out) {
  for (const CellText::Line& line : text.lines) {
    if (line.row >= place.rows) continue;
    const Colors colors = ColorsOf(line.strong, depth);
    // Both positions count from 0 and CUP from 1.
    out += "\x1b[" + std::to_string(place.row + line.row + 1u) + ';' +
           std::to_string(place.col + line.col + 1u) + 'H';
    if (depth == ColorDepth::k256 || depth == ColorDepth::k16) {
      out += "\x1b[38;5;" + std::to_string(colors.fg) + ";48;5;" + std::to_string(colors.bg) + 'm';
    } else {
      const auto rgb = [](std::uint32_t v) {
        return std::to_string((v >> 16) & 0xFFu) + ';' + std::to_string((v >> 8) & 0xFFu) + ';' +
               std::to_string(v & 0xFFu);
      };
      out += "\x1b[38;2;" + rgb(colors.fg) + ";48;2;" + rgb(colors.bg) + 'm';
    }
    for (std::size_t i = 0; i < line.text.size() && line.col + i < place.cols; ++i) {
      AppendUtf8(line.text[i], out);
    }
    // Keeps the text's colours from running on into whatever is written next.
    out += "\x1b[0m";
  }
}

}  // namespace host::term
