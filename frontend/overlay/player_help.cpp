/*
 * Supplies the help panel's table, whose order here is the order on the screen.
 */
#include "frontend/overlay/player_help.h"

#include <array>

namespace overlay {

std::span<const HelpLine> PlayerHelp() {
  // Static, so the returned span stays valid. The count must match the rows: with fewer rows the
  // rest would show as blank lines.
  static const std::array<HelpLine, 9> kLines = {{
      {"F1", "Show or hide this help"},
      {"Alt+Pause, Ctrl+F8", "Pause or resume"},
      {"Ctrl+F9", "Step one frame (pauses first)"},
      {"Ctrl+F11 / Ctrl+F12", "Slower / faster: 1/8x to 4x"},
      {"Ctrl+F2", "Restart: boot a fresh PC"},
      {"Ctrl+F5", "Save a screenshot"},
      {"Ctrl+F7", "Start or stop a recording"},
      {"Alt+Enter", "Fullscreen"},
      {"Esc", "End the flight (the demo's own key)"},
  }};
  return kLines;
}

}  // namespace overlay
