// The terminal's options, as a group of options on the command line.
#pragma once

#include <CLI/CLI.hpp>
#include <string>

#include "frontend/platform/result.h"
#include "frontend/terminal/terminal_settings.h"

namespace host {

// The options as given, until they are read.
struct TerminalOptions {
  CLI::Option* fps = nullptr;
  std::string modeText = "auto";
  std::string colorsText = "auto";
  std::string fpsText;
};

// Registers the group on `app`; the values go to `given`.
void AddTerminalOptions(CLI::App& app, TerminalOptions& given);
// The settings from what was given, or the first mistake.
[[nodiscard]] Status ReadTerminalOptions(const TerminalOptions& given, TerminalSettings& settings);

}  // namespace host
