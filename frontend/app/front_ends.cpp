#include "frontend/app/front_ends.h"

#include "frontend/app/headless.h"
#include "frontend/app/module_host.h"
#include "frontend/base/modules.h"
#include "frontend/platform/exit_codes.h"
#include "frontend/platform/shared_library.h"
#include "frontend/platform/standard_streams.h"

namespace host {
namespace {

constexpr const char* kChoices =
    kTerminalFrontEnd ? "run with --headless --frames N, or with --terminal in a terminal"
                      : "run with --headless --frames N";

// The front end of `module` over `parts`, which it joins once it is chosen,
// or why there is none (exit 4).
Result<std::unique_ptr<ComposedHost>> FromModule(const char* module, const Options& options,
                                                 StandardParts& parts) {
  const Result<const VorlundFrontEndTable*> table = LoadModule<VorlundFrontEndTable>(
      module, VORLUND_MODULE_FRONT_END, VORLUND_FRONT_END_INTERFACE);
  if (!table.ok()) return Error{kExitNoDisplay, table.message()};
  // The window draws at a cost worth a comparison of the picture; its
  // presentations go to --frame-log.
  const bool window = std::string(module) == VORLUND_WINDOW_MODULE;
  Result<std::unique_ptr<ModuleHost>> host = ModuleHost::Make(
      *table.value(), options, parts.outputs, window ? options.frameLog : std::string(),
      window ? player::FrameCache::Compare::kContents : player::FrameCache::Compare::kVersions);
  if (!host.ok()) return host.error().Prefixed(module + std::string(kModuleSuffix) + ": ");
  // A display server that stops answering holds the window's thread in Xlib.
  if (window || std::string(module) == VORLUND_SAVER_MODULE) host.value()->WatchSignals();
  return std::unique_ptr<ComposedHost>(std::move(host.value()));
}

// Why the terminal cannot be drawn in at all, judged before a byte goes to
// it: TERM unset, or a dumb terminal (no cursor moves, no colours); empty
// when it can.
std::string DumbTerminal() {
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') return "TERM is not set, so the terminal's kind is unknown";
  if (std::strcmp(term, "dumb") == 0) return "the terminal is dumb (TERM=dumb)";
  return {};
}

// The terminal front end; `reason`, when given, is why the window is not.
Result<FrontEnd> Terminal(const Options& options, const std::string& reason) {
  if (const std::string dumb = DumbTerminal(); kTerminalFrontEnd && !dumb.empty()) {
    return Error{kExitNoDisplay, (reason.empty() ? "" : reason + "; ") + dumb +
                                     ": it cannot show the flight; run with --headless --frames N"};
  }
  if (!kTerminalFrontEnd) {
    return Error{kExitNoDisplay, "no terminal front end: this build for Windows has none; " +
                                     std::string(reason.empty() ? "" : reason + "; ") + kChoices};
  }
  auto parts = std::make_unique<StandardParts>(options);
  Result<std::unique_ptr<ComposedHost>> terminal =
      FromModule(VORLUND_TERMINAL_MODULE, options, *parts);
  if (!terminal.ok()) {
    std::string message = "no terminal front end: " + terminal.message() +
                          " (the terminal needs libchafa; Debian: libchafa-dev)";
    if (!reason.empty()) message = reason + "; " + message + "; run with --headless --frames N";
    return Error{terminal.exitCode(), std::move(message)};
  }
  FrontEnd chosen;
  chosen.host = std::move(terminal.value());
  if (!reason.empty()) chosen.note = reason + ": flying in this terminal (as with --terminal)";
  parts->JoinFront(*chosen.host);
  chosen.parts = std::move(parts);
  return chosen;
}

}  // namespace

bool HaveTerminal() {
  return HaveControllingTerminal();
}

Result<FrontEnd> ChooseFrontEnd(const Options& options) {
  if (options.headless) {
    FrontEnd chosen;
    chosen.host = std::make_unique<HeadlessHost>(options);
    return chosen;
  }
  if (options.terminal) return Terminal(options, {});
  if (options.saver()) {
    // A window of someone else's to draw in: that or nothing.
    auto parts = std::make_unique<StandardParts>(options);
    Result<std::unique_ptr<ComposedHost>> saver = FromModule(VORLUND_SAVER_MODULE, options, *parts);
    if (!saver.ok()) {
      return Error{saver.exitCode(),
                   "no screensaver: " + saver.message() + " (the screensaver needs Xlib)"};
    }
    FrontEnd chosen;
    chosen.host = std::move(saver.value());
    parts->JoinFront(*chosen.host);
    chosen.parts = std::move(parts);
    return chosen;
  }
  std::string reason;
  auto parts = std::make_unique<StandardParts>(options);
  Result<std::unique_ptr<ComposedHost>> loaded = FromModule(VORLUND_WINDOW_MODULE, options, *parts);
  if (loaded.ok()) {
    std::unique_ptr<ComposedHost> window = std::move(loaded.value());
    // The display is opened now, so that a missing one can be met with the terminal.
    const Status ready = window->Prepare();
    if (ready.ok()) {
      parts->JoinFront(*window);
      FrontEnd chosen;
      chosen.parts = std::move(parts);
      chosen.host = std::move(window);
      return chosen;
    }
    if (!window->NoDisplay()) return ready.error();
    reason = ready.message();
  } else {
    reason = "no window (" + loaded.message() + "; the window needs SDL2)";
  }
  if (!HaveTerminal()) return Error{kExitNoDisplay, reason + " and no terminal: " + kChoices};
  return Terminal(options, reason);
}

}  // namespace host
