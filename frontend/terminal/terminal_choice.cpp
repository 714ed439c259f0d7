/*
 * Translates the drawing options between text and enum values, and settles what was left on auto.
 * Both directions of the translation, and the lists of accepted names, read the same two tables,
 * so a new value needs its entry there to be parsed, named and listed. Resolve then combines the
 * parsed options with what detection found.
 */
#include "frontend/terminal/terminal_choice.h"

#include <array>
#include <utility>

namespace host::term {
namespace {

constexpr std::array<std::pair<std::string_view, DrawMode>, 8> kModes{{
    {"auto", DrawMode::kAuto},
    {"kitty", DrawMode::kKitty},
    {"iterm2", DrawMode::kIterm2},
    {"sixel", DrawMode::kSixel},
    {"half", DrawMode::kHalf},
    {"sextant", DrawMode::kSextant},
    {"quadrant", DrawMode::kQuadrant},
    {"block", DrawMode::kBlock},
}};

constexpr std::array<std::pair<std::string_view, ColorDepth>, 4> kDepths{{
    {"auto", ColorDepth::kAuto},
    {"truecolor", ColorDepth::kTrue},
    {"256", ColorDepth::k256},
    {"16", ColorDepth::k16},
}};

template <typename Table>
std::string JoinNames(const Table& table) {
  std::string names;
  for (const auto& [name, value] : table) {
    if (!names.empty()) names += ", ";
    names += name;
  }
  return names;
}

}  // namespace

// The modes that send an image rather than symbols in cells; these work without a UTF-8 locale but
// need tmux's passthrough.
bool IsPixelMode(DrawMode mode) {
  return mode == DrawMode::kKitty || mode == DrawMode::kIterm2 || mode == DrawMode::kSixel;
}

// The match is exact, case included: "Kitty" gives nullopt, as does empty text.
std::optional<DrawMode> ParseDrawMode(std::string_view text) {
  for (const auto& [name, value] : kModes) {
    if (name == text) return value;
  }
  return std::nullopt;
}

std::optional<ColorDepth> ParseColorDepth(std::string_view text) {
  for (const auto& [name, value] : kDepths) {
    if (name == text) return value;
  }
  return std::nullopt;
}

std::string_view Name(DrawMode mode) {
  for (const auto& [name, value] : kModes) {
    if (value == mode) return name;
  }
  // Reached for a value outside the table, which a cast from a plain number can produce.
  return "?";
}

std::string_view Name(ColorDepth depth) {
  for (const auto& [name, value] : kDepths) {
    if (value == depth) return name;
  }
  return "?";
}

std::string DrawModeNames() {
  return JoinNames(kModes);
}

std::string ColorDepthNames() {
  return JoinNames(kDepths);
}

// Mode and colours are settled separately, and neither result is auto if the options are values of
// their enums. An explicit option wins even where detection did not find it. On auto the order of
// the tests is the preference: with both kitty and sixel detected, kitty is chosen, and with no
// pixel graphics, half blocks.
TerminalChoice Resolve(DrawMode mode, ColorDepth colors, const DetectedTerminal& detected) {
  TerminalChoice choice;
  if (mode != DrawMode::kAuto) {
    choice.mode = mode;
  } else if (detected.kitty) {
    choice.mode = DrawMode::kKitty;
  } else if (detected.iterm2) {
    choice.mode = DrawMode::kIterm2;
  } else if (detected.sixel) {
    choice.mode = DrawMode::kSixel;
  } else {
    choice.mode = DrawMode::kHalf;
  }
  if (colors != ColorDepth::kAuto) {
    choice.colors = colors;
  } else if (detected.truecolor) {
    choice.colors = ColorDepth::kTrue;
  } else if (detected.colors256) {
    choice.colors = ColorDepth::k256;
  } else {
    choice.colors = ColorDepth::k16;
  }
  return choice;
}

}  // namespace host::term
