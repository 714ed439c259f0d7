/*
 * Joins the real-time host to a front end reached through a table of C-style functions. Host
 * events go out through the table, usually with an outcome for the module to fill in, which Follow
 * turns into a request to the run. The module's own calls come back through calls_, whose lambdas
 * recover the host from an opaque pointer. An exception raised in a guarded call waits in ended_
 * until the module has returned, and Follow then rethrows it. Make has to store frontEnd_ before
 * the hooks can be used.
 */
#include "frontend/app/module_host.h"

#include <cstdlib>
#include <utility>

#include "frontend/base/run_end.h"
#include "frontend/platform/exit_codes.h"
#include "frontend/platform/signals.h"

namespace host {
namespace {

// The handle is the ModuleHost address that the constructor stored in calls_.host. The cast must
// name that same type, since a base class could sit at another address.
ModuleHost& HostOf(VorlundHost* host) {
  return *reinterpret_cast<ModuleHost*>(host);
}

// The view borrows: its pixel, palette and text pointers lead into the screen's own storage and
// are good only as long as that is. A screen without a palette gives a null palette pointer.
VorlundScreen ViewOf(const pc::Screen& screen) {
  VorlundScreen view{};
  view.mode = screen.mode;
  view.pixels = screen.pixels.data();
  view.palette = screen.palette != nullptr ? screen.palette->data()->data() : nullptr;
  view.pixelsVersion = screen.pixelsVersion;
  view.paletteVersion = screen.paletteVersion;
  view.textPage = screen.textPage.data();
  view.cursorColumn = screen.cursor.column;
  view.cursorRow = screen.cursor.row;
  view.textVersion = screen.textVersion;
  return view;
}

// Flags cross as 0 or 1 and enums as their 32-bit numbers, so renumbering an enum in the options
// changes what a module receives.
VorlundFrontEndSettings SettingsOf(const Options& options) {
  VorlundFrontEndSettings settings{};
  settings.noteRenderer = options.noteRenderer ? 1 : 0;
  settings.scale = options.scale;
  settings.aspect = static_cast<std::uint32_t>(options.aspect);
  settings.filter = static_cast<std::uint32_t>(options.filter);
  settings.renderer = static_cast<std::uint32_t>(options.renderer);
  settings.vsync = options.vsync ? 1 : 0;
  settings.fullscreen = options.fullscreen ? 1 : 0;
  settings.noLinger = options.noLinger ? 1 : 0;
  settings.terminalMode = static_cast<std::uint32_t>(options.terminalMode);
  settings.terminalColors = static_cast<std::uint32_t>(options.terminalColors);
  settings.terminalFps = options.terminalFps;
  settings.saverRoot = options.saverRoot ? 1 : 0;
  settings.saverWindow = options.saverWindow;
  settings.showFps = options.showFps ? 1 : 0;
  return settings;
}

}  // namespace

ModuleHost::ModuleHost(const VorlundFrontEndTable& table, const Options& options,
                       capture::OutputsPart& outputs, std::string frameLog,
                       player::FrameCache::Compare compare)
    : RealTimeHost(options, compare), table_(table), frameLogPath_(std::move(frameLog)) {
  SetOutputs(&outputs);
  // The outputs' notes go to standard error, and to the front end to show.
  outputs.Watch([this](const capture::CaptureEvent& event) {
    // Until Make has stored the created front end, there is nothing to hand the event to.
    if (frontEnd_ == nullptr) return;
    // The text and path pointers borrow from the event, so they are good only during the call.
    const VorlundCaptureEvent shown{static_cast<std::uint32_t>(event.kind),
                                    event.failure ? 1 : 0,
                                    event.text.c_str(),
                                    event.path.c_str(),
                                    event.lengthNs,
                                    event.frames};
    table_.captureEvent(frontEnd_, &shown);
  });
  calls_.host = reinterpret_cast<VorlundHost*>(this);
  calls_.report = [](VorlundHost* /*host*/, const char* message) { Report(message); };
  calls_.checkSignals = [](VorlundHost* host) {
    ModuleHost& self = HostOf(host);
    return self.Guarded([&] { self.CheckSignals(); });
  };
  calls_.key = [](VorlundHost* host, const VorlundKey* key) {
    ModuleHost& self = HostOf(host);
    return self.Guarded([&] {
      self.HandleKey({key->usage, key->pressed != 0, key->ctrl != 0, key->alt != 0});
    });
  };
  calls_.releaseKeys = [](VorlundHost* host) {
    ModuleHost& self = HostOf(host);
    return self.Guarded([&] { self.ReleaseKeys(); });
  };
  calls_.showScreen = [](VorlundHost* host) {
    ModuleHost& self = HostOf(host);
    return self.Guarded([&] {
      if (self.screen() != nullptr) self.ShowScreen(*self.screen());
    });
  };
  calls_.presented = [](VorlundHost* host, std::uint64_t startNs, std::uint64_t endNs) {
    ModuleHost& self = HostOf(host);
    return self.Guarded([&] {
      // The frame log has the PC's frames: none before --start-at's.
      if (!self.frameLog_.open() || self.player().Unseen()) return;
      if (const Status status = self.frameLog_.Add(startNs, endNs); !status.ok()) {
        // This end is caught by Guarded: the module gets 0, and the run ends once Follow rethrows.
        self.End(kExitOutput, "--frame-log: " + status.message());
      }
    });
  };
  calls_.endNow = [](VorlundHost* /*host*/, std::int32_t exitCode, const char* message) {
    EndRunNow(exitCode, message);
  };
  calls_.playerState = [](VorlundHost* host, VorlundPlayerState* state) {
    ModuleHost& self = HostOf(host);
    const player::PlayerState now = self.player().State();
    // The state is a local copy, so its note is moved into a member; the pointer handed out below
    // then outlives this call, until the next playerState call replaces the text.
    self.note_ = now.note;
    state->paused = now.paused ? 1 : 0;
    state->unseen = self.player().Unseen() ? 1 : 0;
    state->speed = static_cast<std::uint32_t>(now.speed);
    state->fastForward = now.fastForward ? 1 : 0;
    state->frame = now.frame;
    state->startAt = now.startAt;
    state->note = self.note_.c_str();
    state->noteSerial = now.noteSerial;
  };
  calls_.screen = [](VorlundHost* host, VorlundScreen* screen) {
    const pc::Screen* now = HostOf(host).screen();
    // With no screen yet, the module gets 0 and its struct is left untouched.
    if (now == nullptr) return 0;
    *screen = ViewOf(*now);
    return 1;
  };
  calls_.picture = [](VorlundHost* host, VorlundPicture* picture) {
    const player::FrameCache& frame = HostOf(host).kept();
    picture->have = frame.have() ? 1 : 0;
    picture->pixels = frame.pixels();
    picture->palette = frame.palette().data()->data();
  };
  calls_.forgetPicture = [](VorlundHost* host) { HostOf(host).kept().Forget(); };
  calls_.blankPicture = [](VorlundHost* host) { HostOf(host).kept().Blank(); };
}

Result<std::unique_ptr<ModuleHost>> ModuleHost::Make(const VorlundFrontEndTable& table,
                                                     const Options& options,
                                                     capture::OutputsPart& outputs,
                                                     std::string frameLog,
                                                     player::FrameCache::Compare compare) {
  std::unique_ptr<ModuleHost> host(
      new ModuleHost(table, options, outputs, std::move(frameLog), compare));
  const VorlundFrontEndSettings settings = SettingsOf(options);
  VorlundModuleError error{};
  // The module is given the address of calls_ inside the heap object, which stays the same when
  // the unique_ptr is returned.
  host->frontEnd_ = table.create(&settings, &host->calls_, &error);
  if (host->frontEnd_ == nullptr) return Error{kExitNoDisplay, error.text};
  return host;
}

ModuleHost::~ModuleHost() {
  if (frontEnd_ != nullptr) table_.destroy(frontEnd_);
}

// Keeps exceptions from crossing the module's frames. If CheckSignals throws, the module sees 0
// and is to return a VORLUND_UNWIND outcome, on which Follow throws the kept exception again.
template <typename Step>
int ModuleHost::Guarded(Step&& step) {
  try {
    step();
    return 1;
  } catch (...) {
    // The end of the run (or a restart), carried to Follow past the module.
    ended_ = std::current_exception();
    return 0;
  }
}

// The message decides how an end counts: exit code 0 with empty text gives Request::End(0), while
// code 4 with a text gives an Error carrying both. Kinds not listed ask for nothing.
Result<Request> ModuleHost::RequestOf(const VorlundOutcome& outcome) {
  switch (outcome.kind) {
    case VORLUND_END:
      // The module's failure with its reason, or an ordinary end without one.
      if (outcome.message.text[0] == '\0') return Request::End(outcome.exitCode);
      return Error{outcome.exitCode, outcome.message.text};
    case VORLUND_NOTE:
      return Request::Note(outcome.message.text);
    default:
      return {};
  }
}

void ModuleHost::Follow(const VorlundOutcome& outcome) {
  // The exchange empties ended_ before the throw, so a later unwind cannot repeat an old end.
  if (outcome.kind == VORLUND_UNWIND && ended_) std::rethrow_exception(std::exchange(ended_, {}));
  // An unwind with no kept exception breaks the agreement with the module, and ends the run as an
  // internal error.
  if (outcome.kind == VORLUND_UNWIND) End(kExitInternal, "the front end ended the run unasked");
  RealTimeHost::Follow(RequestOf(outcome));
}

// Table members that take only the front end and an outcome pick this overload; the lambda sends
// them on to the template, which does the calling and following.
void ModuleHost::Ask(void (*hook)(VorlundFrontEnd*, VorlundOutcome*)) {
  Ask([&](VorlundOutcome* outcome) { hook(frontEnd_, outcome); });
}

// Reads the outcome directly instead of through Follow, because a refusal has to come back as a
// status.
Status ModuleHost::Prepare() {
  VorlundOutcome outcome{};
  table_.prepare(frontEnd_, &outcome);
  const Result<Request> answer = RequestOf(outcome);
  // Only a refusal counts before a run.
  Status prepared;
  if (!answer.ok()) {
    prepared = answer.error();
  } else if (answer.value().kind == Request::Kind::kEnd) {
    // An end without a message still stops the start: it becomes an error with the module's exit
    // code and empty text.
    prepared = Error{answer.value().exitCode, {}};
  }
  if (watchSignals_ && prepared.ok()) {
    // Without a watchdog the run goes on, as it would have before.
    static_cast<void>(StartSignalWatchdog(
        kSignalGraceNs, [](int signal) { EndRunFromAnotherThread(SignalExitCode(signal)); }));
  }
  return prepared;
}

bool ModuleHost::NoDisplay() const {
  return table_.noDisplay(frontEnd_) != 0;
}

Status ModuleHost::Open() {
  if (frameLogPath_.empty()) return {};
  return frameLog_.Open(frameLogPath_).Prefixed("--frame-log: ");
}

Result<Request> ModuleHost::Finish(int exitCode) {
  // Complete whatever ended the run, a signal and the closed window included.
  if (const Status status = frameLog_.Finish(); !status.ok()) {
    // A run ended by a signal keeps that ending, so a log failure is then only a note; otherwise
    // it is returned as an output error.
    const std::string message = "--frame-log: " + status.message();
    if (EndedBySignal(exitCode)) return Request::Note(message);
    return Error::Output(message);
  }
  VorlundOutcome outcome{};
  table_.finish(frontEnd_, exitCode, &outcome);
  return RequestOf(outcome);
}

void ModuleHost::ModeSet(const pc::Screen& screen) {
  const VorlundScreen view = ViewOf(screen);
  Ask([&](VorlundOutcome* outcome) { table_.modeSet(frontEnd_, &view, outcome); });
}

void ModuleHost::PowerOff(int exitCode) {
  // The module hears of it first, because the base call does not return.
  Ask(table_.powerOff);
  RealTimeHost::PowerOff(exitCode);
}

void ModuleHost::Sleep(std::uint64_t untilNs) {
  Ask([&](VorlundOutcome* outcome) { table_.sleep(frontEnd_, untilNs, outcome); });
}

void ModuleHost::WaitHeld(std::uint64_t untilNs) {
  Ask([&](VorlundOutcome* outcome) { table_.waitHeld(frontEnd_, untilNs, outcome); });
}

void ModuleHost::Look() {
  Ask(table_.look);
}

std::uint64_t ModuleHost::Pass(std::uint64_t& nowNs) {
  VorlundOutcome outcome{};
  // The time goes by address, so the module can update the caller's clock. The outcome is followed
  // before the wake time is returned, so an end of the run takes precedence over it.
  const std::uint64_t wake = table_.pass(frontEnd_, &nowNs, &outcome);
  Follow(outcome);
  return wake;
}

void ModuleHost::LookUnseen() {
  Ask(table_.lookUnseen);
}

void ModuleHost::PlayerChanged() {
  Ask(table_.playerChanged);
}

void ModuleHost::HoldBegins() {
  Ask(table_.holdBegins);
}

void ModuleHost::WhileHeld() {
  Ask(table_.whileHeld);
}

void ModuleHost::HoldEnds() {
  Ask(table_.holdEnds);
}

void ModuleHost::Retraced(const pc::Screen& screen) {
  // The view lives on this stack frame, so the module may use its address only during the call.
  const VorlundScreen view = ViewOf(screen);
  Ask([&](VorlundOutcome* outcome) { table_.retraced(frontEnd_, &view, outcome); });
}

bool ModuleHost::Showing() const {
  // This hook has no outcome, so the module can only answer it, not ask anything of the run.
  return table_.showing(frontEnd_) != 0;
}

void ModuleHost::ShowPicture(player::FrameChange change) {
  Ask([&](VorlundOutcome* outcome) {
    // Pixels and palette are flagged separately, so a change of palette alone arrives as 0 and 1.
    table_.showPicture(frontEnd_, change.pixels ? 1 : 0, change.palette ? 1 : 0, outcome);
  });
}

void ModuleHost::ToggleHelp() {
  Ask(table_.toggleHelp);
}

void ModuleHost::ToggleFullscreen() {
  Ask(table_.toggleFullscreen);
}

}  // namespace host
