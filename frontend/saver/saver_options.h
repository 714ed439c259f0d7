// The screensaver's options, as an option group of the command line.
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <string>

#include "frontend/platform/result.h"
#include "frontend/saver/saver_settings.h"
#include "frontend/saver/window_id.h"

namespace host {

// The options as given, until they are read.
struct SaverOptions {
  CLI::Option* windowId = nullptr;
  std::string windowIdText;
};

// Registers the group on `app`; the values go to `settings` and `given`.
void AddSaverOptions(CLI::App& app, SaverSettings& settings, SaverOptions& given);
// The settings from what was given, or the first mistake.
[[nodiscard]] Status ReadSaverOptions(const SaverOptions& given, SaverSettings& settings);

}  // namespace host
