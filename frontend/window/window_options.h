// The window's options, as a group of options on the command line.
#pragma once

#include <CLI/CLI.hpp>
#include <string>

#include "frontend/platform/result.h"
#include "frontend/window/window_settings.h"

namespace host {

// The options as given, until they are read.
struct WindowOptions {
  CLI::Option* scale = nullptr;
  CLI::Option* frameLog = nullptr;
  std::string scaleText;
  std::string aspectText = "4:3";
  std::string filterText = "sharp";
  std::string rendererText = "auto";
};

// Registers the group on `app`; the values go to `settings` and `given`.
void AddWindowOptions(CLI::App& app, WindowSettings& settings, WindowOptions& given);
// The settings from what was given, or the first mistake.
[[nodiscard]] Status ReadWindowOptions(const WindowOptions& given, WindowSettings& settings);

}  // namespace host
