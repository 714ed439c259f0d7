// The command line of vorlund.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "frontend/capture/capture_settings.h"
#include "frontend/keys/key_settings.h"
#include "frontend/platform/result.h"
#include "frontend/player/player_settings.h"
#include "frontend/saver/saver_settings.h"
#include "frontend/terminal/terminal_settings.h"
#include "frontend/window/window_settings.h"
#include "pc/memory.h"

namespace host {

// Every room's settings together, and the run's own. Each room is handed only
// its own part (a `const WindowSettings&` binds to the Options).
struct Options : keys::KeySettings,
                 capture::CaptureSettings,
                 player::PlayerSettings,
                 WindowSettings,
                 TerminalSettings,
                 SaverSettings {
  bool headless = false;
  std::optional<std::uint64_t> frames;  // press Esc after this frame
  std::uint64_t memory = pc::kDefaultFreeMemory;
  bool summary = false;   // one line on stderr at the end: frames, exit code, BIOS buffer
  bool quiet = false;     // no notes (saved files, warnings) and no progress; errors still
  bool terminal = false;  // fly in the terminal (also the default with no display)
};

// What a command line asks for: a run, with `output` the warnings for
// standard error; or, with `run` false, `output` to print on standard output
// and exit 0 (--help, --version). A bad command line is a usage error (exit 2)
// of one line.
struct ParsedCommandLine {
  bool run = false;
  std::string output;
};

// Which options the parser registers: only those the arguments name (see
// base/option_reading.h's OnlyOptionsNamedIn), or every one; both parse every
// command line alike (a test and the options fuzzer compare them).
enum class Registering : std::uint8_t { kNamedOnly, kEveryOption };

Result<ParsedCommandLine> ParseOptions(int argc, const char* const* argv, Options& options,
                                       Registering registering = Registering::kNamedOnly);

// What --help prints, from the table of options and keys (option_table.h).
std::string HelpText();
// The names of every option the command line takes, each room's included.
std::vector<std::string> RegisteredOptions();

inline constexpr char kVersion[] = "vorlund " VORLUND_VERSION;  // the project's version

}  // namespace host
