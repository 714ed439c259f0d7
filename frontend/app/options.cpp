#include "frontend/app/options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>

#include "frontend/app/option_checks.h"
#include "frontend/app/option_table.h"
#include "frontend/base/option_reading.h"
#include "frontend/capture/capture_options.h"
#include "frontend/keys/key_options.h"
#include "frontend/keys/keymap.h"
#include "frontend/platform/exit_codes.h"
#include "frontend/player/player_options.h"
#include "frontend/saver/saver_options.h"
#include "frontend/terminal/terminal_options.h"
#include "frontend/window/window_options.h"

namespace host {
namespace {

// A real-mode program sees at most 1 MiB.
constexpr std::uint64_t kMaxMemory = 1'048'576;

constexpr char kDescription[] =
    "Vorlund: a flight over a fractal landscape, on an emulated VGA PC.";

// `text` with every control character shown as '?', so that a value typed with
// a newline or an escape still gives one plain line.
std::string OneLine(std::string text) {
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  return text;
}

// The app's own options and each room's group, as given.
struct GivenOptions {
  CLI::Option* frames = nullptr;
  CLI::Option* memory = nullptr;
  std::string framesText;
  std::string memoryText;
  keys::KeyOptions keys;
  capture::CaptureOptions capture;
  WindowOptions window;
  player::PlayerOptions player;
  TerminalOptions terminal;
  SaverOptions saver;
};

void AddOptions(CLI::App& app, Options& options, GivenOptions& given) {
  app.set_help_flag("-h,--help");
  app.set_version_flag("--version", kVersion);
  OptionGroup run(app, "run");
  run.Flag("--headless", options.headless);
  run.Flag("--terminal", options.terminal);
  given.frames = run.Value("--frames", given.framesText);
  given.memory = run.Value("--memory", given.memoryText);
  run.Flag("--summary", options.summary);
  run.Flag("--quiet", options.quiet);
  keys::AddKeyOptions(app, options, given.keys);
  capture::AddCaptureOptions(app, options, given.capture);
  AddWindowOptions(app, options, given.window);
  player::AddPlayerOptions(app, options, given.player);
  AddTerminalOptions(app, given.terminal);
  AddSaverOptions(app, options, given.saver);
}

// Every option of `app`, each room's group included.
std::vector<CLI::Option*> AllOptions(CLI::App& app) {
  return app.get_options();
}

// Each option's words from the table: its value's form (which CLI11's own
// messages name) and its help.
void Describe(CLI::App& app) {
  for (CLI::Option* option : AllOptions(app)) {
    const ReferenceRow* row = FindOption(option->get_name());
    if (row == nullptr) continue;  // a test keeps the table and the options in step
    option->description(std::string(row->help));
    if (!row->value.empty()) option->type_name(std::string(row->value));
  }
}

// The label of `row` in the help: "--scale N".
std::string Label(const ReferenceRow& row) {
  std::string label = row.name == "--help" ? "-h,--help" : std::string(row.name);
  if (!row.value.empty()) label += " " + std::string(row.value);
  return label;
}

// `label` in a column `width` wide (at least two spaces after it), then `text`.
std::string Column(const std::string& label, std::size_t width, std::string_view text) {
  std::string line = "  " + label;
  line.append(label.size() + 2 <= width ? width - label.size() : 2, ' ');
  line += text;
  return line + "\n";
}

// Whether `row` is among the rows of `section`.
bool InSection(const ReferenceRow& row, const ReferenceSection& section) {
  return row.room == section.room;
}

// The failure of the first option given more than once, or given another
// option as its value.
Status CheckRepeats(CLI::App& app) {
  for (const CLI::Option* option : AllOptions(app)) {
    if (option->get_expected_min() == 0) continue;  // a flag
    if (option->count() > 1 && option->get_name() != "--screenshot-at") {
      return Status::Usage(option->get_name() + ": given more than once");
    }
    // CLI11 takes the next word as the value even when it is an option, so
    // "--capture --summary" would capture into a folder named --summary.
    for (const std::string& value : option->results()) {
      if (value.starts_with("--")) {
        return Status::Usage(option->get_name() + ": needs a value, not the option " + value);
      }
    }
  }
  return {};
}

// The app's own values, then each room's; the first mistake ends the reading.
Status ReadOptions(const GivenOptions& given, Options& options) {
  if (Given(given.frames)) {
    std::uint64_t frames = 0;
    if (Status status = ReadNumber("--frames", given.framesText, 1, UINT64_MAX, frames);
        !status.ok()) {
      return status;
    }
    options.frames = frames;
  }
  if (Given(given.memory)) {
    if (Status status = ReadNumber("--memory", given.memoryText, 0, kMaxMemory, options.memory);
        !status.ok()) {
      return status;
    }
  }
  if (Status status = keys::ReadKeyOptions(given.keys, options); !status.ok()) return status;
  if (Status status = capture::ReadCaptureOptions(given.capture, options); !status.ok()) {
    return status;
  }
  if (Status status = ReadWindowOptions(given.window, options); !status.ok()) return status;
  // Recordings are drawn as the window draws.
  options.record.filter = options.filter;
  options.record.aspect = options.aspect;
  if (Status status = player::ReadPlayerOptions(given.player, options); !status.ok()) {
    return status;
  }
  if (Status status = ReadTerminalOptions(given.terminal, options); !status.ok()) return status;
  return ReadSaverOptions(given.saver, options);
}

// Rules that join the options of several rooms.
Status JoinOptions(Options& options) {
  if (options.headless && options.terminal) {
    return Status::Usage("--headless and --terminal: choose one front end");
  }
  if (options.saver() && (options.headless || options.terminal)) {
    return Status::Usage(std::string(options.saverRoot ? "--root" : "--window-id") + " and " +
                         (options.headless ? "--headless" : "--terminal") +
                         ": choose one front end");
  }
  options.noteRenderer = options.summary;
  return {};
}

}  // namespace

std::string HelpText() {
  std::string help = std::string(kDescription) + "\nUsage: vorlund [OPTIONS]\n\nOptions:\n";
  for (const ReferenceSection& section : OptionSections()) {
    if (!section.title.empty()) help += "\n" + std::string(section.title) + ":\n";
    for (const ReferenceRow& row : OptionRows()) {
      if (InSection(row, section)) help += Column(Label(row), 28, row.help);
    }
  }
  help += "\nKeys (these never reach the PC; every other key does, and Esc ends the flight):\n";
  for (const ReferenceRow& row : KeyRows()) {
    if (!row.help.empty()) help += Column(std::string(row.name), 20, row.help);
  }
  help +=
      "\n--keys: N:KEY taps KEY while frame N shows (down after frame N's Esc test, up after\n"
      "frame N+1's); N:+KEY and N:-KEY press and release before frame N's Esc test; wait:KEY\n"
      "when the program waits for a keystroke.\nKey names: " +
      std::string(keys::kKeyNames) + "\n";
  return help;
}

std::vector<std::string> RegisteredOptions() {
  CLI::App app{kDescription, "vorlund"};
  Options options;
  GivenOptions given;
  AddOptions(app, options, given);
  std::vector<std::string> names;
  for (const CLI::Option* option : AllOptions(app)) names.push_back(option->get_name());
  return names;
}

Result<ParsedCommandLine> ParseOptions(int argc, const char* const* argv, Options& options,
                                       Registering registering) {
  options = Options{};
  CLI::App app{kDescription, "vorlund"};
  GivenOptions given;
  if (registering == Registering::kNamedOnly) {
    const std::vector<std::string> words(argv + std::min(argc, 1), argv + argc);
    const OnlyOptionsNamedIn only(words);
    AddOptions(app, options, given);
  } else {
    AddOptions(app, options, given);
  }
  Describe(app);
  auto fail = [](const std::string& message) { return Error::Usage(OneLine(message)); };
  // CLI11 answers by exceptions; they end here, as values.
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    return ParsedCommandLine{false, HelpText()};
  } catch (const CLI::CallForVersion&) {
    return ParsedCommandLine{false, std::string(kVersion) + "\n"};
  } catch (const CLI::ParseError& e) {
    std::string message = e.what();
    // CLI11 names a flag given "=value" without its dashes.
    const std::string override = " was given a disallowed flag override";
    if (message.size() > override.size() && message.ends_with(override)) {
      message = "--" + message.substr(0, message.size() - override.size()) + ": takes no value";
    }
    return fail(message);
  }
  if (Status status = CheckRepeats(app); !status.ok()) return fail(status.message());
  if (Status status = ReadOptions(given, options); !status.ok()) return fail(status.message());
  if (Status status = JoinOptions(options); !status.ok()) return fail(status.message());
  // Requests that cannot be met together are refused; warnings go out before the run.
  Result<std::string> warnings = CheckRequests(options);
  if (!warnings.ok()) return fail(warnings.message());
  return ParsedCommandLine{true, std::move(warnings.value())};
}

}  // namespace host
