#include "host/options.h"

#include <CLI/CLI.hpp>

#include "host/exit_codes.h"
#include "pc/memory.h"

namespace host {
namespace {

// A real-mode program sees at most 1 MiB.
constexpr std::uint64_t kMaxMemory = 1'048'576;

std::string FirstLine(const std::string& text) {
  return text.substr(0, text.find('\n'));
}

bool ParseFrame(const std::string& text, std::uint64_t& frame) {
  if (text.empty() || text.size() > 19 ||
      text.find_first_not_of("0123456789") != std::string::npos) {
    return false;
  }
  frame = std::stoull(text);
  return frame >= 1;
}

// "A:B", "A:" (to the end) or "N" (that frame alone).
bool ParseFrameRange(const std::string& text, std::uint64_t& first, std::uint64_t& last) {
  const std::size_t colon = text.find(':');
  if (colon == std::string::npos) {
    if (!ParseFrame(text, first)) return false;
    last = first;
    return true;
  }
  if (!ParseFrame(text.substr(0, colon), first)) return false;
  if (colon + 1 == text.size()) {
    last = UINT64_MAX;
    return true;
  }
  return ParseFrame(text.substr(colon + 1), last) && first <= last;
}

}  // namespace

ParseResult ParseOptions(int argc, const char* const* argv, Options& options) {
  options = Options{};
  options.memory = pc::kDefaultFreeMemory;
  std::string captureRange;
  CLI::App app{"Vorlund: a flight over a fractal landscape, on an emulated VGA PC.", "vorlund"};
  app.set_version_flag("--version", kVersion, "Print the version and exit");
  app.add_flag("--headless", options.headless,
               "Run with no display, on the virtual clock, as fast as the machine allows");
  app.add_option("--frames", options.frames,
                 "Press Esc after frame N has been presented, so N is the last frame")
      ->check(CLI::Range(std::uint64_t{1}, UINT64_MAX));
  app.add_option("--keys", options.keysText,
                 "Scripted key events, such as \"0:a 5:+esc 5:-esc 9:ctrl+break\"");
  app.add_option("--capture", options.captureDir,
                 "Write every presented frame to DIR/frame-NNNNNN.png");
  app.add_option("--memory", options.memory,
                 "Free memory of the PC in bytes (default 560000, at most 1048576)")
      ->check(CLI::Range(std::uint64_t{0}, kMaxMemory));
  app.add_option("--capture-range", captureRange,
                 "Limit --capture and --record to frames A to B (A:B, A: or N)");
  app.add_option("--record", options.recordFile,
                 "Record the run to FILE: .gif, .avi (lossless ZMBV), .mp4 (H.264) or .mkv "
                 "(lossless FFV1)");
  app.add_option("--record-format", options.recordFormat,
                 "Format of the recordings the window's Ctrl+F7 makes (default gif)")
      ->check(CLI::IsMember({"gif", "avi", "mp4", "mkv"}));
  app.add_option("--quality", options.quality,
                 "H.264 quality for .mp4: constant rate factor, 0 (lossless) to 51 (default 18)")
      ->check(CLI::Range(0, 51));
  app.add_option("--screenshot-dir", options.screenshotDir,
                 "Folder for screenshots and window recordings (default: the XDG Pictures "
                 "folder, else the current folder)");
  app.add_option("--screenshot-format", options.screenshotFormat,
                 "raw (320 x 200, 5:6 pixels) or upscaled (1600 x 1200, the default)")
      ->check(CLI::IsMember({"raw", "upscaled"}));
  app.add_option("--screenshot-at", options.screenshotAt,
                 "Save a screenshot after frame N has been presented (may be repeated)")
      ->check(CLI::Range(std::uint64_t{1}, UINT64_MAX))
      ->take_all();
  app.add_flag("--summary", options.summary,
               "At the end, print the frames presented, the exit code and the keystrokes left "
               "in the BIOS keyboard buffer on standard error");

  std::string aspect = "4:3";
  std::string filter = "sharp";
  std::string renderer = "auto";
  app.add_flag("--vsync", options.vsync,
               "Window: present on the display's refresh (the PC still runs at 70.086 Hz)");
  app.add_option("--aspect", aspect, "Window: 4:3 (default, as on a VGA monitor) or square pixels");
  app.add_option("--scale", options.scale, "Window: open at N x 320 x 240 (default 3)")
      ->check(CLI::Range(1, 16));
  app.add_option("--filter", filter, "Window: sharp (default), nearest or linear scaling");
  app.add_flag("--fullscreen", options.fullscreen,
               "Window: start in fullscreen (Alt+Enter toggles)");
  app.add_option("--renderer", renderer,
                 "Window: auto (default), software or accelerated presentation");
  app.add_option(
      "--frame-log", options.frameLog,
      "Window: for every presentation, write when it began and ended (monotonic ns) to FILE");

  ParseResult result;
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    result.output = app.help();
    return result;
  } catch (const CLI::CallForVersion&) {
    result.output = std::string(kVersion) + "\n";
    return result;
  } catch (const CLI::ParseError& e) {
    result.exitCode = kExitUsage;
    result.output = "vorlund: " + FirstLine(e.what()) + "\n";
    return result;
  }
  if (!options.keysText.empty()) {
    std::string error;
    if (!ParseKeyScript(options.keysText, options.keys, error)) {
      result.exitCode = kExitUsage;
      result.output = "vorlund: --keys: " + error + "\n";
      return result;
    }
  }
  const auto bad = [&result](const std::string& message) {
    result.exitCode = kExitUsage;
    result.output = "vorlund: " + message + "\n";
    return result;
  };
  if (const auto value = AspectByName(aspect)) {
    options.aspect = *value;
  } else {
    return bad("--aspect: '" + aspect + "' is not one of 4:3, square");
  }
  if (const auto value = FilterByName(filter)) {
    options.filter = *value;
  } else {
    return bad("--filter: '" + filter + "' is not one of sharp, nearest, linear");
  }
  if (renderer == "auto") {
    options.renderer = Renderer::kAuto;
  } else if (renderer == "software") {
    options.renderer = Renderer::kSoftware;
  } else if (renderer == "accelerated") {
    options.renderer = Renderer::kAccelerated;
  } else {
    return bad("--renderer: '" + renderer + "' is not one of auto, software, accelerated");
  }
  if (app.count("--frame-log") > 0 && options.frameLog.empty()) {
    return bad("--frame-log: needs a file name");
  }
  if (app.count("--capture") > 0 && options.captureDir.empty()) {
    result.exitCode = kExitUsage;
    result.output = "vorlund: --capture: needs a folder name\n";
    return result;
  }
  for (const auto& [option, given] : {std::pair{"--record", options.recordFile},
                                      std::pair{"--screenshot-dir", options.screenshotDir}}) {
    if (app.count(option) > 0 && given.empty()) {
      result.exitCode = kExitUsage;
      result.output = std::string("vorlund: ") + option + ": needs a name\n";
      return result;
    }
  }
  if (app.count("--capture-range") > 0 &&
      !ParseFrameRange(captureRange, options.captureFirst, options.captureLast)) {
    result.exitCode = kExitUsage;
    result.output = "vorlund: --capture-range: '" + captureRange +
                    "' is not A:B with frames 1 <= A <= B (or A: or N)\n";
    return result;
  }
  result.run = true;
  return result;
}

}  // namespace host
