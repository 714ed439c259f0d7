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

}  // namespace

ParseResult ParseOptions(int argc, const char* const* argv, Options& options) {
  options = Options{};
  options.memory = pc::kDefaultFreeMemory;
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
  app.add_flag("--summary", options.summary,
               "At the end, print the frames presented, the exit code and the keystrokes left "
               "in the BIOS keyboard buffer on standard error");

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
  if (app.count("--capture") > 0 && options.captureDir.empty()) {
    result.exitCode = kExitUsage;
    result.output = "vorlund: --capture: needs a folder name\n";
    return result;
  }
  result.run = true;
  return result;
}

}  // namespace host
