// The front-end table between the executable's real-time host and a module's
// front end, in process: the module's side (player/front_end_module.h) and the
// host's (app/module_host.h) over the plain C table, as a module would be.
// What the front end asks of the run, and a run ended inside a host call the
// front end made, come back across the table as outcomes.
#include <gtest/gtest.h>

#include <string>

#include "frontend/app/module_host.h"
#include "frontend/app/options.h"
#include "frontend/app/run.h"
#include "frontend/app/standard_parts.h"
#include "frontend/keys/keymap.h"
#include "frontend/platform/exit_codes.h"
#include "frontend/platform/host_clock.h"
#include "frontend/player/front_end_module.h"
#include "pc/machine.h"

namespace host {
namespace {

constexpr std::uint16_t kUsbEscape = 0x29;

// What the stand-in front end does, and what it saw.
struct Script {
  int pressEscAfter = -1;       // sleeps before it types Esc; -1: never
  int restartAfter = -1;        // sleeps before Ctrl+F2; -1: never
  int fullscreenAfter = -1;     // sleeps before Alt+Enter; -1: never
  int endAfter = -1;            // sleeps before it ends the run itself; -1: never
  bool fullscreenEnds = false;  // the fullscreen hook ends the run (inside the host's key call)
  int sleeps = 0;
  int graphicsModes = 0;
  bool finished = false;
};
Script* script = nullptr;

class StandInFrontEnd : public player::FrontEndModule {
 public:
  StandInFrontEnd(const VorlundFrontEndSettings& /*settings*/, const VorlundHostCalls& calls)
      : FrontEndModule(calls) {}

  void ModeSet(const pc::Screen& screen) override {
    if (screen.mode == pc::kModeGraphics) ++script->graphicsModes;
  }
  Result<Request> Finish(int /*exitCode*/) override {
    script->finished = true;
    return {};
  }
  void Sleep(std::uint64_t untilNs) override {
    const int n = script->sleeps++;
    // A run that should have ended and did not: seconds later, a failure, not a hang.
    if (n == 400) End(kExitInternal, "the run went on");
    if (n == script->endAfter) End(kExitPowerOff, "the stand-in closed");
    if (n == script->fullscreenAfter) Tap(keys::kUsbEnter, false, true);
    if (n == script->restartAfter) Tap(keys::kUsbF2, true, false);
    if (n == script->pressEscAfter) Tap(kUsbEscape, false, false);
    SleepUntil(untilNs);
  }
  void WaitHeld(std::uint64_t untilNs) override { SleepUntil(untilNs); }
  void ShowPicture(player::FrameChange /*change*/) override {}
  void ToggleFullscreen() override {
    if (script->fullscreenEnds) End(42, "no fullscreen here");
  }

 private:
  void Tap(std::uint16_t usage, bool ctrl, bool alt) const {
    HandleKey({usage, true, ctrl, alt});
    HandleKey({usage, false, ctrl, alt});
  }
};

const VorlundFrontEndTable& Table() {
  return *reinterpret_cast<const VorlundFrontEndTable*>(player::FrontEndTable<StandInFrontEnd>());
}

TEST(ModuleTable, WhatTheFrontEndAsksComesBackAcrossTheTable) {
  struct Case {
    const char* what;
    Script script;
    int exitCode;
    std::string err;
    int graphicsModes;
  };
  const Case cases[] = {
      {"a key reaches the PC", {.pressEscAfter = 3}, 0, "", 1},
      {"the front end ends the run",
       {.endAfter = 3},
       kExitPowerOff,
       "vorlund: the stand-in closed\n",
       1},
      {"a hook ends it inside the host's key call",
       {.fullscreenAfter = 3, .fullscreenEnds = true},
       42,
       "vorlund: no fullscreen here\n",
       1},
      {"a restart boots the PC again", {.pressEscAfter = 20, .restartAfter = 3}, 0, "", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Script seen = c.script;
    script = &seen;
    Options options;
    StandardParts parts(options);
    Result<std::unique_ptr<ModuleHost>> made = ModuleHost::Make(
        Table(), options, parts.outputs, {}, player::FrameCache::Compare::kVersions);
    ASSERT_TRUE(made.ok()) << made.message();
    ModuleHost& frontEnd = *made.value();
    parts.JoinFront(frontEnd);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int exitCode = RunProgram(frontEnd, pc::BootConfig{});
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.err);
    EXPECT_EQ(exitCode, c.exitCode);
    EXPECT_EQ(out, c.exitCode == 0 ? "Coded by Pilvo / Vorlund 1997\r\n" : "");
    EXPECT_EQ(seen.graphicsModes, c.graphicsModes);
    EXPECT_TRUE(seen.finished);
    script = nullptr;
  }
}

}  // namespace
}  // namespace host
