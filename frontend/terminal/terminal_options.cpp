/*
 * Takes the option values as text first and turns them into settings in a second step, which has
 * to follow the command line's parsing.
 */
#include "frontend/terminal/terminal_options.h"

#include "frontend/base/option_reading.h"

namespace host {

void AddTerminalOptions(CLI::App& app, TerminalOptions& given) {
  OptionGroup group(app, "terminal");
  group.Value("--terminal-mode", given.modeText);
  group.Value("--terminal-colors", given.colorsText);
  given.fps = group.Value("--terminal-fps", given.fpsText);
}

// Stops at the first mistake, with earlier options already stored, so the settings are complete
// only when the status is ok.
Status ReadTerminalOptions(const TerminalOptions& given, TerminalSettings& settings) {
  if (const auto mode = term::ParseDrawMode(given.modeText)) {
    settings.terminalMode = *mode;
  } else {
    return Status::Usage("--terminal-mode: '" + given.modeText + "' is not one of " +
                         term::DrawModeNames());
  }
  if (const auto colors = term::ParseColorDepth(given.colorsText)) {
    settings.terminalColors = *colors;
  } else {
    return Status::Usage("--terminal-colors: '" + given.colorsText + "' is not one of " +
                         term::ColorDepthNames());
  }
  // Without the option, the cap already in the settings stays; its text has no default to read.
  if (Given(given.fps)) {
    std::uint64_t fps = 0;
    if (Status status = ReadNumber("--terminal-fps", given.fpsText, 1, 70, fps); !status.ok()) {
      return status;
    }
    settings.terminalFps = static_cast<std::uint32_t>(fps);
  }
  return {};
}

}  // namespace host
