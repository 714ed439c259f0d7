// Capture's options, as an option group of the command line: --capture, the
// range, the recordings and the screenshots.
#pragma once

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

#include "frontend/capture/capture_settings.h"
#include "frontend/platform/result.h"

namespace host::capture {

// The options as given, until they are read.
struct CaptureOptions {
  CLI::Option* capture = nullptr;
  CLI::Option* range = nullptr;
  CLI::Option* record = nullptr;
  CLI::Option* recordFormat = nullptr;
  CLI::Option* recordSize = nullptr;
  CLI::Option* recordFps = nullptr;
  CLI::Option* recordPreset = nullptr;
  CLI::Option* quality = nullptr;
  CLI::Option* screenshotDir = nullptr;
  std::string rangeText;
  std::string recordFormatText = "gif";
  std::string recordSizeText;
  std::string recordFpsText;
  std::string recordFpsModeText = "drop";
  std::string recordPresetText;
  std::string qualityText;
  std::string screenshotFormatText = "upscaled";
  std::vector<std::string> screenshotAtText;
};

// Registers the group on `app`; the values go to `settings` and `given`.
void AddCaptureOptions(CLI::App& app, CaptureSettings& settings, CaptureOptions& given);
// The settings from what was given, or the first mistake.
[[nodiscard]] Status ReadCaptureOptions(const CaptureOptions& given, CaptureSettings& settings);

}  // namespace host::capture
