// vorlund: boots the emulated PC in the chosen front end and runs the program
// in it.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "frontend/core/exit_codes.h"
#include "frontend/core/headless.h"
#include "frontend/core/modules.h"
#include "frontend/core/options.h"
#include "frontend/core/run.h"
#include "frontend/core/signals.h"
#include "frontend/core/standard_streams.h"
#include "pc/machine.h"

int main(int argc, char** argv) {
  if (const std::string error = host::TakeStandardStreams(); !error.empty()) {
    std::fprintf(stderr, "vorlund: %s\n", error.c_str());
    return host::kExitInternal;
  }
  host::Options options;
  const host::ParseResult parsed = host::ParseOptions(argc, argv, options);
  if (!parsed.run) return host::PrintText(parsed.output, parsed.exitCode == 0, parsed.exitCode);
  if (!options.quiet) host::PrintText(parsed.output, false, 0);  // warnings
  std::unique_ptr<host::ComposedHost> frontEnd;
  if (options.headless) {
    frontEnd = std::make_unique<host::HeadlessHost>(options);
  } else {
    // The window lives in a module, so that a headless run never loads SDL.
    using CreateWindowHost = host::ComposedHost* (*)(const host::Options&);
    std::string error;
    const auto create = reinterpret_cast<CreateWindowHost>(
        host::ModuleSymbol("vorlund-window", "VorlundCreateWindowHost", error));
    if (create == nullptr) {
      std::fprintf(stderr, "vorlund: no window: %s (the window needs SDL2); use --headless\n",
                   error.c_str());
      return host::kExitNoDisplay;
    }
    frontEnd.reset(create(options));
  }
  host::InstallSignalHandlers();
  pc::BootConfig config;
  config.freeMemory = options.memory;
  const int exitCode = host::RunProgram(*frontEnd, config);
  // Libraries a front end has loaded (SDL, D-Bus) keep allocations until the
  // process ends; every run ends the process here, without destructors.
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(exitCode);
}
