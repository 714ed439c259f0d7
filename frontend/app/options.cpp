#include "frontend/app/options.h"

#include <CLI/CLI.hpp>

#include "frontend/app/option_checks.h"
#include "frontend/base/exit_codes.h"
#include "frontend/capture/media_formats.h"
#include "frontend/keys/keymap.h"

namespace host {
namespace {

// A real-mode program sees at most 1 MiB.
constexpr std::uint64_t kMaxMemory = 1'048'576;
// The furthest --start-at: 2^53, as far as the player counts (a double on the
// page holds every frame number up to it exactly).
constexpr std::uint64_t kMaxStartFrame = std::uint64_t{1} << 53u;

// `text` with every control character shown as '?', so that a value typed with
// a newline or an escape still gives one plain line.
std::string OneLine(std::string text) {
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  return text;
}

// An option that takes a value is read as text and checked after parsing, so
// that every mistake gets a message of our own. It may be given once.
CLI::Option* AddValue(CLI::App& app, const char* name, const char* typeName, std::string& text,
                      const char* help) {
  return app.add_option(name, text, help)
      ->type_name(typeName)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
}

// A flag takes no value: "--headless=no" is a mistake, not a way to turn it off.
CLI::Option* AddFlag(CLI::App& app, const char* name, bool& value, const char* help) {
  return app.add_flag(name, value, help)->disable_flag_override();
}

// The value of a numeric option: decimal digits only, within [low, high].
bool ParseNumber(const std::string& name, const std::string& text, std::uint64_t low,
                 std::uint64_t high, std::uint64_t& value, std::string& error) {
  if (text.empty()) {
    error = name + ": needs a number";
    return false;
  }
  std::uint64_t n = 0;
  bool overflow = false;
  for (const char c : text) {
    if (c < '0' || c > '9') {
      error = name + ": '" + text + "' is not a whole number";
      return false;
    }
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (n > (UINT64_MAX - digit) / 10) overflow = true;
    n = n * 10 + digit;
  }
  if (overflow || n < low || n > high) {
    error = name + ": " + text + " is out of range (" + std::to_string(low) + " to " +
            std::to_string(high) + ")";
    return false;
  }
  value = n;
  return true;
}

// "A:B", "A:" (to the end) or "N" (that frame alone), frames from 1.
bool ParseFrameRange(const std::string& text, std::uint64_t& first, std::uint64_t& last,
                     std::string& error) {
  const std::string name = "--capture-range";
  const std::size_t colon = text.find(':');
  if (colon == std::string::npos) {
    if (!ParseNumber(name, text, 1, UINT64_MAX, first, error)) return false;
    last = first;
    return true;
  }
  if (!ParseNumber(name, text.substr(0, colon), 1, UINT64_MAX, first, error)) return false;
  if (colon + 1 == text.size()) {
    last = UINT64_MAX;
    return true;
  }
  if (!ParseNumber(name, text.substr(colon + 1), 1, UINT64_MAX, last, error)) return false;
  if (first > last) {
    error = name + ": '" + text + "' ends before it starts";
    return false;
  }
  return true;
}

template <typename T>
struct Choice {
  const char* name;
  T value;
};

// The value that `text` names among `choices`, else an error listing them.
template <typename T>
bool Choose(const char* option, const std::string& text, std::initializer_list<Choice<T>> choices,
            T& value, std::string& error) {
  std::string list;
  for (const Choice<T>& choice : choices) {
    if (text == choice.name) {
      value = choice.value;
      return true;
    }
    list += list.empty() ? choice.name : std::string(", ") + choice.name;
  }
  error = std::string(option) + ": '" + text + "' is not one of " + list;
  return false;
}

}  // namespace

ParseResult ParseOptions(int argc, const char* const* argv, Options& options) {
  options = Options{};
  std::string framesText;
  std::string memoryText;
  std::string captureRange;
  std::string qualityText;
  std::vector<std::string> screenshotAtText;
  std::string recordFormat = "gif";
  std::string recordSize;
  std::string recordFps;
  std::string recordFpsMode = "drop";
  std::string recordPreset;
  std::string screenshotFormat = "upscaled";
  std::string aspect = "4:3";
  std::string filter = "sharp";
  std::string renderer = "auto";
  std::string scaleText;
  std::string speedText;
  std::string startAtText;
  std::string terminalMode = "auto";
  std::string terminalColors = "auto";
  std::string terminalFpsText;

  CLI::App app{"Vorlund: a flight over a fractal landscape, on an emulated VGA PC.", "vorlund"};
  app.set_version_flag("--version", kVersion, "Print the version and exit");
  AddFlag(app, "--headless", options.headless,
          "Run with no display, on the virtual clock, as fast as the machine allows");
  AddFlag(app, "--terminal", options.terminal,
          "Fly in this terminal instead of a window (the default where no display can be opened)");
  AddValue(app, "--frames", "N", framesText,
           "Press Esc after frame N has been presented, so N is the last frame");
  AddValue(app, "--keys", "SCRIPT", options.keysText,
           "Scripted key events, such as \"0:a 3:esc\" (the flight ends after frame 4; see below)");
  AddValue(app, "--capture", "DIR", options.captureDir,
           "Write every presented frame to DIR/frame-NNNNNN.png");
  AddValue(app, "--memory", "BYTES", memoryText,
           "Free memory of the PC in bytes (default 560000, at most 1048576)");
  AddValue(app, "--capture-range", "A:B", captureRange,
           "Limit --capture and --record to frames A to B (A:B, A: or N)");
  AddValue(app, "--record", "FILE", options.recordFile,
           "Record the run to FILE: .gif, .avi (lossless ZMBV), .mp4 (H.264), .mkv "
           "(lossless FFV1) or .webm (VP9)");
  AddValue(app, "--record-format", "FORMAT", recordFormat,
           "Format of the recordings the window's Ctrl+F7 makes: gif (default; mp4 with "
           "--record-preset upload), avi, mp4, mkv, webm");
  AddValue(app, "--record-size", "SIZE", recordSize,
           "Frame of recordings: native (320x200), 1080p, 1440p, 4k or WxH; the picture is "
           "scaled with --filter and --aspect and boxed in black (default: 640x480 GIF, "
           "1280x960 MP4 and WebM, native AVI and MKV)");
  AddValue(app, "--record-fps", "FPS", recordFps,
           "Frame rate of video recordings: 70 (default, every frame), 60 or 30 (the frame on "
           "screen at each output frame's time); GIFs keep their own delays");
  AddValue(app, "--record-fps-mode", "MODE", recordFpsMode,
           "drop (default: take the frame on screen) or blend (mix the frames on screen during "
           "each output frame, which makes colours the VGA never showed)");
  AddValue(app, "--record-preset", "PRESET", recordPreset,
           "upload: MP4 or WebM for a video site: 4k, 60 fps, sharp, CRF 18 (other options "
           "still change any of these); also for Ctrl+F7");
  AddValue(app, "--quality", "CRF", qualityText,
           "Quality of .mp4 and .webm: constant rate factor, 0 (lossless) to 51 (default 18 "
           "for H.264, 31 for VP9)");
  AddValue(app, "--screenshot-dir", "DIR", options.screenshotDir,
           "Folder for screenshots and window recordings (default: the XDG Pictures folder, "
           "else the current folder)");
  AddValue(app, "--screenshot-format", "FORMAT", screenshotFormat,
           "raw (320 x 200, 5:6 pixels) or upscaled (1600 x 1200, the default)");
  app.add_option("--screenshot-at", screenshotAtText,
                 "Save a screenshot after frame N has been presented (may be repeated)")
      ->type_name("N")
      ->take_all();
  AddFlag(app, "--summary", options.summary,
          "At the end, print the frames presented, the exit code and the keystrokes left in the "
          "BIOS keyboard buffer on standard error");
  AddFlag(app, "--quiet", options.quiet,
          "Print no notes (screenshot or recording saved, warnings) and no progress; errors "
          "still");
  AddValue(app, "--speed", "X", speedText,
           "Window: run at X times real time: 0.125, 0.25, 0.5, 1 (default), 2 or 4 (also 1/8, "
           "1/4, 1/2); Ctrl+F11 and Ctrl+F12 change it");
  AddValue(app, "--start-at", "N", startAtText,
           "Window: run frames before N unseen at full speed, then show the flight in real time "
           "from frame N");
  AddFlag(app, "--paused", options.paused,
          "Window: start paused on the first frame shown (Alt+Pause or Ctrl+F8 resumes, Ctrl+F9 "
          "steps)");
  AddFlag(app, "--vsync", options.vsync,
          "Window: present on the display's refresh (the PC still runs at 70.086 Hz)");
  AddValue(app, "--aspect", "SHAPE", aspect,
           "Window and recordings: 4:3 (default, as on a VGA monitor) or square pixels");
  AddValue(app, "--scale", "N", scaleText, "Window: open at N x 320 x 240 (default 3, 1 to 16)");
  AddValue(app, "--filter", "FILTER", filter,
           "Window and recordings: sharp (default), nearest, linear or crt (scan lines)");
  AddFlag(app, "--fullscreen", options.fullscreen,
          "Window: start in fullscreen (Alt+Enter toggles)");
  AddValue(app, "--renderer", "PATH", renderer,
           "Window: auto (default), software or accelerated presentation");
  AddValue(app, "--frame-log", "FILE", options.frameLog,
           "Window: for every presentation, write when it began and ended (monotonic ns) to FILE");
  AddFlag(app, "--no-linger", options.noLinger,
          "Window: close as soon as the program ends, instead of showing its text screen (with "
          "the credit line) until a key is pressed or 5 s pass");
  app.footer(
      "Keys (these never reach the PC; every other key does, and Esc ends the flight):\n"
      "  F1                  Show or hide the help (every key)\n"
      "  Alt+Pause, Ctrl+F8  Pause or resume (Ctrl+F8 where no Pause key arrives: terminals)\n"
      "  Ctrl+F9             Step one frame (pauses first if running)\n"
      "  Ctrl+F11, Ctrl+F12  Slower, faster: 1/8x, 1/4x, 1/2x, 1x, 2x, 4x\n"
      "  Ctrl+F2             Restart: boot a fresh PC\n"
      "  Ctrl+F5             Screenshot\n"
      "  Ctrl+F7             Start or stop a recording\n"
      "  Alt+Enter           Fullscreen (window)\n"
      "\n"
      "--keys: N:KEY taps KEY while frame N shows (down after frame N's Esc test, up after\n"
      "frame N+1's); N:+KEY and N:-KEY press and release before frame N's Esc test; wait:KEY\n"
      "when the program waits for a keystroke.\nKey names: " +
      std::string(keys::kKeyNames));
  const std::string modeHelp = "Terminal: how the picture is drawn: " + term::DrawModeNames() +
                               " (default auto: pixel graphics where the terminal has them, "
                               "else half blocks)";
  AddValue(app, "--terminal-mode", "MODE", terminalMode, modeHelp.c_str());
  const std::string colorsHelp =
      "Terminal: colours: " + term::ColorDepthNames() + " (default auto: as the terminal says)";
  AddValue(app, "--terminal-colors", "COLORS", terminalColors, colorsHelp.c_str());
  AddValue(app, "--terminal-fps", "N", terminalFpsText,
           "Terminal: at most N pictures a second (default: as many as the link takes, up to 70)");

  ParseResult result;
  auto fail = [&result](const std::string& message) {
    result.exitCode = kExitUsage;
    result.output = "vorlund: " + OneLine(message) + "\n";
    return result;
  };
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    result.output = app.help();
    return result;
  } catch (const CLI::CallForVersion&) {
    result.output = std::string(kVersion) + "\n";
    return result;
  } catch (const CLI::ParseError& e) {
    std::string message = e.what();
    // CLI11 names a flag given "=value" without its dashes.
    const std::string override = " was given a disallowed flag override";
    if (message.size() > override.size() && message.ends_with(override)) {
      message = "--" + message.substr(0, message.size() - override.size()) + ": takes no value";
    }
    return fail(message);
  }
  for (const CLI::Option* option : app.get_options()) {
    if (option->get_expected_min() == 0) continue;  // a flag
    if (option->count() > 1 && option->get_name() != "--screenshot-at") {
      return fail(option->get_name() + ": given more than once");
    }
    // CLI11 takes the next word as the value even when it is an option, so
    // "--capture --summary" would capture into a folder named --summary.
    for (const std::string& value : option->results()) {
      if (value.starts_with("--")) {
        return fail(option->get_name() + ": needs a value, not the option " + value);
      }
    }
  }

  std::string error;
  if (app.count("--frames") > 0) {
    std::uint64_t frames = 0;
    if (!ParseNumber("--frames", framesText, 1, UINT64_MAX, frames, error)) return fail(error);
    options.frames = frames;
  }
  if (app.count("--memory") > 0 &&
      !ParseNumber("--memory", memoryText, 0, kMaxMemory, options.memory, error)) {
    return fail(error);
  }
  if (app.count("--keys") > 0) {
    if (!keys::ParseKeyScript(options.keysText, options.keys, error))
      return fail("--keys: " + error);
    if (options.keys.events.empty()) return fail("--keys: needs at least one event");
  }
  struct Named {
    const char* option;
    const std::string& given;
    const char* what;
  };
  for (const Named& n : {Named{"--capture", options.captureDir, "folder"},
                         Named{"--record", options.recordFile, "file"},
                         Named{"--screenshot-dir", options.screenshotDir, "folder"},
                         Named{"--frame-log", options.frameLog, "file"}}) {
    if (app.count(n.option) > 0 && n.given.empty()) {
      return fail(std::string(n.option) + ": needs a " + n.what + " name");
    }
  }
  if (app.count("--capture-range") > 0 &&
      !ParseFrameRange(captureRange, options.captureFirst, options.captureLast, error)) {
    return fail(error);
  }
  if (app.count("--quality") > 0) {
    std::uint64_t quality = 0;
    if (!ParseNumber("--quality", qualityText, 0, 51, quality, error)) return fail(error);
    options.record.quality = static_cast<int>(quality);
  }
  if (app.count("--record-size") > 0 &&
      !capture::ParseRecordSize(recordSize, options.record.size, error)) {
    return fail(error);
  }
  if (app.count("--record-fps") > 0 &&
      !Choose<int>("--record-fps", recordFps, {{"70", 70}, {"60", 60}, {"30", 30}},
                   options.record.fps, error)) {
    return fail(error);
  }
  if (!Choose<bool>("--record-fps-mode", recordFpsMode, {{"drop", false}, {"blend", true}},
                    options.record.blend, error)) {
    return fail(error);
  }
  if (app.count("--record-preset") > 0 &&
      !Choose<bool>("--record-preset", recordPreset, {{"upload", true}}, options.record.upload,
                    error)) {
    return fail(error);
  }
  for (const std::string& text : screenshotAtText) {
    std::uint64_t frame = 0;
    if (!ParseNumber("--screenshot-at", text, 1, UINT64_MAX, frame, error)) return fail(error);
    options.screenshotAt.push_back(frame);
  }
  options.recordFormatGiven = app.count("--record-format") > 0;
  if (const auto format = capture::FormatOfName(recordFormat)) {
    // The upload preset makes Ctrl+F7 record MP4 unless a format is named.
    options.recordFormat =
        options.record.upload && !options.recordFormatGiven ? capture::MediaFormat::kMp4 : *format;
  } else {
    return fail("--record-format: '" + recordFormat + "' is not one of " + capture::FormatList());
  }
  if (!Choose<capture::ScreenshotFormat>("--screenshot-format", screenshotFormat,
                                         {{"raw", capture::ScreenshotFormat::kRaw},
                                          {"upscaled", capture::ScreenshotFormat::kUpscaled}},
                                         options.screenshotFormat, error)) {
    return fail(error);
  }
  if (app.count("--scale") > 0) {
    std::uint64_t scale = 0;
    if (!ParseNumber("--scale", scaleText, 1, 16, scale, error)) return fail(error);
    options.scale = static_cast<int>(scale);
  }
  if (!Choose<capture::Aspect>(
          "--aspect", aspect,
          {{"4:3", capture::Aspect::kFourThree}, {"square", capture::Aspect::kSquare}},
          options.aspect, error) ||
      !Choose<capture::Filter>("--filter", filter,
                               {{"sharp", capture::Filter::kSharp},
                                {"nearest", capture::Filter::kNearest},
                                {"linear", capture::Filter::kLinear},
                                {"crt", capture::Filter::kCrt}},
                               options.filter, error) ||
      !Choose<Renderer>("--renderer", renderer,
                        {{"auto", Renderer::kAuto},
                         {"software", Renderer::kSoftware},
                         {"accelerated", Renderer::kAccelerated}},
                        options.renderer, error)) {
    return fail(error);
  }
  // Recordings are drawn as the window draws.
  options.record.filter = options.filter;
  options.record.aspect = options.aspect;
  if (app.count("--speed") > 0) {
    const std::optional<std::size_t> speed = player::SpeedOfName(speedText);
    if (!speed) return fail("--speed: '" + speedText + "' is not one of " + player::SpeedNames());
    options.speed = *speed;
  }
  if (app.count("--start-at") > 0 &&
      !ParseNumber("--start-at", startAtText, 1, kMaxStartFrame, options.startAt, error)) {
    return fail(error);
  }
  if (const auto mode = term::ParseDrawMode(terminalMode)) {
    options.terminalMode = *mode;
  } else {
    return fail("--terminal-mode: '" + terminalMode + "' is not one of " + term::DrawModeNames());
  }
  if (const auto colors = term::ParseColorDepth(terminalColors)) {
    options.terminalColors = *colors;
  } else {
    return fail("--terminal-colors: '" + terminalColors + "' is not one of " +
                term::ColorDepthNames());
  }
  if (app.count("--terminal-fps") > 0) {
    std::uint64_t fps = 0;
    if (!ParseNumber("--terminal-fps", terminalFpsText, 1, 70, fps, error)) return fail(error);
    options.terminalFps = static_cast<std::uint32_t>(fps);
  }
  if (options.headless && options.terminal) {
    return fail("--headless and --terminal: choose one front end");
  }
  // Requests that cannot be met together are refused; warnings go out before the run.
  const RequestCheck check = CheckRequests(options);
  if (!check.error.empty()) return fail(check.error);
  result.output = check.warnings;
  options.noteRenderer = options.summary;
  result.run = true;
  return result;
}

}  // namespace host
