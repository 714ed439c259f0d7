// What the terminal is asked for on the command line.
#pragma once

#include <cstdint>

#include "frontend/terminal/terminal_choice.h"

namespace host {

struct TerminalSettings {
  term::DrawMode terminalMode = term::DrawMode::kAuto;
  term::ColorDepth terminalColors = term::ColorDepth::kAuto;
  std::uint32_t terminalFps = 0;  // at most this many pictures a second; 0: no cap
};

}  // namespace host
