#include "frontend/player/realtime_host.h"

namespace host::player {

RealTimeHost::RealTimeHost(const PlayerSettings& settings, FrameCache::Compare compare)
    : player_(settings), kept_(compare) {
  Add(player_);
}

void RealTimeHost::Attached(pc::KeyboardInput& keyboard, const pc::Screen& screen) {
  // A fresh PC's clock starts at 0: so does the pacer's.
  pacer_ = Pacer{};
  kept_.Forget();
  ComposedHost::Attached(keyboard, screen);
}

void RealTimeHost::Idle(std::uint64_t deadlineNs) {
  if (player_.Unseen()) {
    IdleUnseen(deadlineNs);
    return;
  }
  if (fastForwardShown_) {
    fastForwardShown_ = false;
    PlayerChanged();
  }
  for (;;) {
    CheckSignals();
    Look();
    ActWaiting();
    if (Held()) Paused();
    std::uint64_t now = Now();
    const std::uint64_t wake = Pass(now);
    const std::uint64_t due = pacer_.Deadline(deadlineNs, now);
    if (now >= due) return;
    Sleep(due < wake ? due : wake);
  }
}

void RealTimeHost::IdleUnseen(std::uint64_t deadlineNs) {
  CheckSignals();
  // A pause asked for during the fast-forward holds it, as the flight.
  if (PartsHold(&pacer_)) Paused();
  const std::uint64_t now = Now();
  // Should the retrace now due be the first one shown, the next is a
  // refresh after it.
  pacer_.StartAt(deadlineNs, now);
  if (now < nextUnseenLookNs_) return;
  nextUnseenLookNs_ = now + kUnseenLookNs;
  LookUnseen();
  ActWaiting();
  fastForwardShown_ = true;
}

void RealTimeHost::Paused() {
  pacer_.Pause(Now());
  HoldBegins();
  while (Held()) {
    CheckSignals();
    WaitHeld(Now() + kHeldWaitNs);
    ActWaiting();
    WhileHeld();
  }
  pacer_.Resume(Now());
  HoldEnds();
}

void RealTimeHost::Retrace(const pc::Screen& screen) {
  ComposedHost::Retrace(screen);
  Retraced(screen);
  ShowScreen(screen);
}

void RealTimeHost::ShowScreen(const pc::Screen& screen) {
  // What the monitor shows for this refresh: graphics memory and the DAC now.
  // When both are as they were (the PC paused by its program, or waiting for
  // a key), the front end already shows them.
  if (screen.mode != pc::kModeGraphics || player_.Unseen() || !Showing()) return;
  ShowPicture(kept_.Take(screen));
}

void RealTimeHost::HandleKey(keys::KeyEvent event) {
  // A shortcut acts once in a flood of keys: the router goes by when each came.
  if (event.timeNs == 0) event.timeNs = Now();
  const keys::KeyRoute route = keys_.Route(event);
  if (route.shortcut != keys::Shortcut::kNone) {
    Act(route.shortcut);
    return;
  }
  // The player keeps keys typed while paused and hands them over in order.
  if (route.pc) player_.Key(route.pc->code, route.pc->pressed);
}

void RealTimeHost::ActWaiting() {
  for (const keys::Shortcut shortcut : keys_.Due(Now())) Act(shortcut);
}

void RealTimeHost::Act(keys::Shortcut shortcut) {
  switch (shortcut) {
    case keys::Shortcut::kFullscreen:
      ToggleFullscreen();
      return;
    case keys::Shortcut::kPause:
      player_.TogglePause();
      PlayerChanged();
      return;
    case keys::Shortcut::kStep:
      player_.Step();
      PlayerChanged();
      return;
    case keys::Shortcut::kSlower:
      player_.Slower();
      PlayerChanged();
      return;
    case keys::Shortcut::kFaster:
      player_.Faster();
      PlayerChanged();
      return;
    case keys::Shortcut::kRestart:
      player_.Restart();
      return;
    case keys::Shortcut::kHelp:
      ToggleHelp();
      return;
    case keys::Shortcut::kScreenshot:
      if (outputs_ != nullptr) Follow(Request::Note(outputs_->Screenshot()));
      return;
    case keys::Shortcut::kRecording:
      if (outputs_ != nullptr) Follow(Request::Note(outputs_->ToggleRecording()));
      return;
    case keys::Shortcut::kNone:
      return;
  }
}

void RealTimeHost::ReleaseKeys() {
  for (const keys::PcKey& key : keys_.ReleaseAll()) player_.Key(key.code, false);
}

}  // namespace host::player
