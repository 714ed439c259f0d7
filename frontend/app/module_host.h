// A real-time front end that lives in a module (the window, the terminal):
// the real-time host and the parts every native front end is made of stay
// here, and the module's drawing and events are reached through its table
// (frontend/player/front_end_table.h). What the module asks of the run comes
// back as an outcome, which is followed here: the program's stack unwinds on
// this side of the table only.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string>

#include "frontend/app/options.h"
#include "frontend/capture/frame_log.h"
#include "frontend/capture/outputs_part.h"
#include "frontend/player/front_end_table.h"
#include "frontend/player/realtime_host.h"

namespace host {

class ModuleHost : public player::RealTimeHost {
 public:
  // The front end made by `table`, or the module's reason it could not be
  // made. The run's standard parts join the host before it runs (app/);
  // `outputs` among them, for the screenshot and recording keys. `frameLog`,
  // when given, is written from the presentations the front end reports (the
  // window's --frame-log); `compare` is how the picture of the last retrace
  // is told unchanged.
  static Result<std::unique_ptr<ModuleHost>> Make(const VorlundFrontEndTable& table,
                                                  const Options& options,
                                                  capture::OutputsPart& outputs,
                                                  std::string frameLog,
                                                  player::FrameCache::Compare compare);
  ~ModuleHost() override;
  ModuleHost(const ModuleHost&) = delete;
  ModuleHost& operator=(const ModuleHost&) = delete;

  // A front end whose thread may be stuck where no signal reaches it (in
  // Xlib, on a display server that stopped answering): once prepared, a
  // watchdog ends the run from its own thread should a signal not have
  // ended it within kSignalGraceNs.
  static constexpr std::uint64_t kSignalGraceNs = 500'000'000;
  void WatchSignals() { watchSignals_ = true; }

  Status Prepare() override;
  bool NoDisplay() const override;
  Status Open() override;
  void Abandon() override { frameLog_.Discard(); }
  Result<Request> Finish(int exitCode) override;
  void ModeSet(const pc::Screen& screen) override;
  [[noreturn]] void PowerOff(int exitCode) override;

 private:
  ModuleHost(const VorlundFrontEndTable& table, const Options& options,
             capture::OutputsPart& outputs, std::string frameLog,
             player::FrameCache::Compare compare);

  void Sleep(std::uint64_t untilNs) override;
  void WaitHeld(std::uint64_t untilNs) override;
  void Look() override;
  std::uint64_t Pass(std::uint64_t& nowNs) override;
  void LookUnseen() override;
  void PlayerChanged() override;
  void HoldBegins() override;
  void WhileHeld() override;
  void HoldEnds() override;
  void Retraced(const pc::Screen& screen) override;
  bool Showing() const override;
  void ShowPicture(player::FrameChange change) override;
  void ToggleHelp() override;
  void ToggleFullscreen() override;

  // Carries out what a call of the module's asked of the run.
  void Follow(const VorlundOutcome& outcome);
  // Calls the module (`call` is handed the outcome to fill in) and follows it.
  template <typename Call>
  void Ask(Call&& call) {
    VorlundOutcome outcome{};
    call(&outcome);
    Follow(outcome);
  }
  // The same for a hook of the table that takes no arguments.
  void Ask(void (*hook)(VorlundFrontEnd*, VorlundOutcome*));
  static Result<Request> RequestOf(const VorlundOutcome& outcome);
  // A host call from the module: true, or false with the end of the run kept
  // for Follow.
  template <typename Step>
  int Guarded(Step&& step);

  const VorlundFrontEndTable& table_;
  VorlundHostCalls calls_{};
  VorlundFrontEnd* frontEnd_ = nullptr;
  std::string frameLogPath_;
  capture::FrameLog frameLog_;
  std::exception_ptr ended_;  // how a host call ended the run
  bool watchSignals_ = false;
  std::string note_;  // the player's note, for VorlundPlayerState
};

}  // namespace host
