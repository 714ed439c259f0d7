// How the picture is drawn in a terminal: pixel graphics or symbols, and how
// many colours the terminal takes. The values of --terminal-mode and
// --terminal-colors; "auto" leaves the choice to the terminal's detection.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace host::term {

enum class DrawMode {
  kAuto,
  kKitty,     // kitty graphics protocol
  kIterm2,    // iTerm2 inline images
  kSixel,     // DEC sixel graphics
  kHalf,      // half blocks: two pixels a cell, one above the other
  kSextant,   // 2 x 3 mosaics
  kQuadrant,  // 2 x 2 quadrant blocks
  kBlock,     // one colour a cell
};

enum class ColorDepth { kAuto, kTrue, k256, k16 };

// The choice once detection has filled in whatever was "auto".
struct TerminalChoice {
  DrawMode mode = DrawMode::kHalf;
  ColorDepth colors = ColorDepth::kTrue;
  bool operator==(const TerminalChoice&) const = default;
};

bool IsPixelMode(DrawMode mode);

// "auto", "kitty", "iterm2", "sixel", "half", "sextant", "quadrant", "block".
std::optional<DrawMode> ParseDrawMode(std::string_view text);
// "auto", "truecolor", "256", "16".
std::optional<ColorDepth> ParseColorDepth(std::string_view text);
std::string_view Name(DrawMode mode);
std::string_view Name(ColorDepth depth);
// The accepted values, for --help and error messages: "auto, kitty, ...".
std::string DrawModeNames();
std::string ColorDepthNames();

// Fills in what was left "auto" from what the terminal was found to support.
struct DetectedTerminal {
  bool kitty = false;
  bool iterm2 = false;
  bool sixel = false;
  bool truecolor = false;
  bool colors256 = false;
};
TerminalChoice Resolve(DrawMode mode, ColorDepth colors, const DetectedTerminal& detected);

}  // namespace host::term
