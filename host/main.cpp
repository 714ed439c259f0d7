// vorlund: boots the emulated PC in the chosen front end and runs the program
// in it.
#include <cstdio>
#include <memory>

#include "driver/program.h"
#include "host/exit_codes.h"
#include "host/headless.h"
#include "host/options.h"
#include "host/signals.h"
#include "pc/machine.h"

int main(int argc, char** argv) {
  host::Options options;
  const host::ParseResult parsed = host::ParseOptions(argc, argv, options);
  // Covers help and version, which exit 0 and print to standard output, as well as usage mistakes.
  if (!parsed.run) {
    std::fputs(parsed.output.c_str(), parsed.exitCode == 0 ? stdout : stderr);
    return parsed.exitCode;
  }
  std::unique_ptr<host::FrontEnd> frontEnd;
  if (options.headless) {
    frontEnd = std::make_unique<host::HeadlessHost>(options);
  } else {
    std::fputs("vorlund: this build has no window; use --headless\n", stderr);
    return host::kExitNoDisplay;
  }
  host::InstallSignalHandlers();
  // A nonzero code ends the process before the machine boots.
  if (const int code = frontEnd->Prepare(); code != 0) return code;
  pc::BootConfig config;
  config.freeMemory = options.memory;
  // The machine gets the front end by reference as its host, so frontEnd must outlive ProgramMain.
  pc::Boot(*frontEnd, config);
  frontEnd->Started();
  ProgramMain();
}
