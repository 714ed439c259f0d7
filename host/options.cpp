#include "host/options.h"

#include <CLI/CLI.hpp>

#include "host/exit_codes.h"
#include "pc/memory.h"

namespace host {
namespace {

// A real-mode program sees at most 1 MiB.
constexpr std::uint64_t kMaxMemory = 1'048'576;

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

}  // namespace

ParseResult ParseOptions(int argc, const char* const* argv, Options& options) {
  options = Options{};
  options.memory = pc::kDefaultFreeMemory;
  std::string framesText;
  std::string memoryText;

  CLI::App app{"Vorlund: a flight over a fractal landscape, on an emulated VGA PC.", "vorlund"};
  app.set_version_flag("--version", kVersion, "Print the version and exit");
  AddFlag(app, "--headless", options.headless,
          "Run with no display, on the virtual clock, as fast as the machine allows");
  AddValue(app, "--frames", "N", framesText,
           "Press Esc after frame N has been presented, so N is the last frame");
  AddValue(app, "--keys", "SCRIPT", options.keysText,
           "Scripted key events, such as \"0:a 5:+esc 5:-esc 9:ctrl+break\"");
  AddValue(app, "--capture", "DIR", options.captureDir,
           "Write every presented frame to DIR/frame-NNNNNN.png");
  AddValue(app, "--memory", "BYTES", memoryText,
           "Free memory of the PC in bytes (default 560000, at most 1048576)");
  AddFlag(app, "--summary", options.summary,
          "At the end, print the frames presented, the exit code and the keystrokes left in the "
          "BIOS keyboard buffer on standard error");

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
    if (option->count() > 1) return fail(option->get_name() + ": given more than once");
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
    if (!ParseKeyScript(options.keysText, options.keys, error)) return fail("--keys: " + error);
    if (options.keys.events.empty()) return fail("--keys: needs at least one event");
  }
  if (app.count("--capture") > 0 && options.captureDir.empty()) {
    return fail("--capture: needs a folder name");
  }
  result.run = true;
  return result;
}

}  // namespace host
