// The command line of vorlund.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "frontend/capture/media_encoder.h"
#include "frontend/capture/screenshot.h"
#include "frontend/capture/view_geometry.h"
#include "frontend/keys/keyscript.h"
#include "frontend/player/speed.h"
#include "frontend/terminal/terminal_choice.h"
#include "pc/memory.h"

namespace host {

// How the window draws: `auto` takes the cheap software path when OpenGL is
// software-only (llvmpipe and the like), the GPU otherwise.
enum class Renderer { kAuto, kSoftware, kAccelerated };

struct Options {
  bool headless = false;
  std::optional<std::uint64_t> frames;  // press Esc after this frame
  std::string keysText;
  KeyScript keys;
  std::string captureDir;
  std::uint64_t memory = pc::kDefaultFreeMemory;
  bool summary = false;  // one line on stderr at the end: frames, exit code, BIOS buffer
  bool quiet = false;    // no notes (saved files, warnings) and no progress; errors still
  // Screenshots and recordings.
  std::string screenshotDir;  // empty: the XDG Pictures folder, else the current one
  ScreenshotFormat screenshotFormat = ScreenshotFormat::kUpscaled;
  std::vector<std::uint64_t> screenshotAt;       // frames to save as screenshots
  std::string recordFile;                        // the whole run (within the range)
  MediaFormat recordFormat = MediaFormat::kGif;  // what the window's recording key makes
  std::uint64_t captureFirst = 1;                // --capture-range: --capture and --record
  std::uint64_t captureLast = UINT64_MAX;
  int quality = 18;  // H.264 constant rate factor

  // The player (real-time front ends).
  std::size_t speed = kRealTime;  // an index in kSpeeds
  std::uint64_t startAt = 1;      // frames before it run unseen at full speed
  bool paused = false;            // start paused on the first frame shown

  // The window.
  bool vsync = false;  // present on the display's refresh instead of the demo's
  Aspect aspect = Aspect::kFourThree;
  int scale = 3;  // the window opens at scale x 320 x 240 (4:3) or 320 x 200 (square)
  Filter filter = Filter::kSharp;
  bool fullscreen = false;
  Renderer renderer = Renderer::kAuto;
  std::string frameLog;   // "START END" monotonic ns of every presentation, one per line
  bool noLinger = false;  // close at the end instead of showing the text screen a while

  // The terminal.
  bool terminal = false;  // fly in the terminal (also the default with no display)
  term::DrawMode terminalMode = term::DrawMode::kAuto;
  term::ColorDepth terminalColors = term::ColorDepth::kAuto;
  std::uint32_t terminalFps = 0;  // at most this many pictures a second; 0: no cap
};

// Whether --capture-range takes in `frame`: it limits --capture and --record.
inline bool InCaptureRange(const Options& options, std::uint64_t frame) {
  return frame >= options.captureFirst && frame <= options.captureLast;
}

struct ParseResult {
  bool run = false;  // false: exit with `exitCode` (help, version or an error)
  int exitCode = 0;
  // What to print: help text to stdout, or one error line to stderr; for a
  // run, warnings for stderr.
  std::string output;
};

ParseResult ParseOptions(int argc, const char* const* argv, Options& options);

inline constexpr char kVersion[] = "vorlund " VORLUND_VERSION;  // the project's version

}  // namespace host
