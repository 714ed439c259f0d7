// Text drawn over the picture in cells: the help (F1), a box in the middle,
// and the status line, at the picture's bottom right. Symbol modes write the
// text into the picture's cells, so the changed-cell stream sends it and, once
// it is gone, sends the picture's own cells there again; pixel modes write it
// after the image.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/terminal/cell_grid.h"
#include "frontend/terminal/terminal_choice.h"

namespace host::term {

struct CellText {
  struct Line {
    std::uint32_t col = 0;  // within the picture
    std::uint32_t row = 0;
    std::u32string text;
    bool strong = false;  // the help's colours, else the status line's
    bool operator==(const Line&) const = default;
  };
  std::vector<Line> lines;
  bool operator==(const CellText&) const = default;
  bool empty() const { return lines.empty(); }
};

// One line of the help: the keys and what they do, in UTF-8.
struct HelpEntry {
  std::string_view keys;
  std::string_view what;
};

// The help as a box centred on a picture of `place`'s size (cut to fit),
// `status` at its bottom right, `label` at its top left and `note` below it
// (any may be empty).
CellText LayOutText(const CellRect& place, const std::vector<HelpEntry>& help,
                    std::string_view status, std::string_view label = {},
                    std::string_view note = {});

// Writes `text` into `grid`'s cells, in the colours of `depth`.
void PaintText(const CellText& text, ColorDepth depth, CellGrid& grid);

// The bytes that draw `text` over the screen at `place`, as cells.
void AppendText(const CellText& text, const CellRect& place, ColorDepth depth, std::string& out);

std::u32string DecodeUtf8(std::string_view text);

}  // namespace host::term
