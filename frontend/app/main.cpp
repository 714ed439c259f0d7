// vorlund: boots the emulated PC in the chosen front end and runs the program
// in it.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "frontend/app/front_ends.h"
#include "frontend/app/options.h"
#include "frontend/app/run.h"
#include "frontend/base/host_streams.h"
#include "frontend/platform/exit_codes.h"
#include "frontend/platform/process.h"
#include "frontend/platform/signals.h"
#include "frontend/platform/standard_streams.h"
#include "pc/machine.h"

int main(int argc, char** argv) {
  host::PrepareProcess();
  if (const host::Status taken = host::TakeStandardStreams(); !taken.ok()) {
    std::fprintf(stderr, "vorlund: %s\n", taken.message().c_str());
    return taken.exitCode();
  }
  host::Options options;
  const std::vector<std::string> arguments = host::ProgramArguments(argc, argv);
  std::vector<const char*> words = {argc > 0 ? argv[0] : "vorlund"};
  for (const std::string& argument : arguments) words.push_back(argument.c_str());
  const host::Result<host::ParsedCommandLine> parsed =
      host::ParseOptions(static_cast<int>(words.size()), words.data(), options);
  if (!parsed.ok()) {
    return host::PrintText("vorlund: " + parsed.message() + "\n", false, parsed.exitCode());
  }
  if (!parsed.value().run) return host::PrintText(parsed.value().output, true, 0);  // help, version
  if (!options.quiet) host::PrintText(parsed.value().output, false, 0);             // warnings
  host::InstallSignalHandlers();
  host::Result<host::FrontEnd> chosen = host::ChooseFrontEnd(options);
  if (!chosen.ok()) {
    host::Report(chosen.message());
    // The window's module may have been loaded (see the end).
    std::fflush(stderr);
    std::_Exit(chosen.exitCode());
  }
  host::FrontEnd& frontEnd = chosen.value();
  host::Report(frontEnd.note);
  pc::BootConfig config;
  config.freeMemory = options.memory;
  const int exitCode = host::RunProgram(*frontEnd.host, config);
  // Libraries a front end has loaded (SDL, D-Bus) keep allocations until the
  // process ends; every run ends the process here, without destructors.
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(exitCode);
}
