// The real-time host: what every front end that shows the PC as it runs (the
// window, the terminal, the page) has in common under its drawing and its
// events. It owns
// - the pacer, which keeps the PC's virtual clock on the host's, started
//   afresh at every boot;
// - the player (pause, step, speed, restart, --start-at) and the unseen
//   fast-forward to the start frame: no waiting and no picture, a look at the
//   front end's events now and then;
// - the held wait, while a part (the player, paused) holds the PC: the clock
//   stops and the front end's events go on;
// - the picture of the last retrace (FrameCache), taken only when the
//   screen's versions moved;
// - the shortcut keys (keys/key_router.h): the player's commands, the
//   screenshot and recording, and the front end's own help and fullscreen.
//
// The player is the host's first part: a front end adds its own after it,
// and a native run puts its standard parts before it (StandardParts). A
// front end implements the hooks below: how it waits and looks at its
// events, and how it draws. Every hook runs on the program's thread, from within a call of
// the PC's; any of them may end the run (End), as any part may.
#pragma once

#include <cstdint>
#include <limits>

#include "frontend/base/composed_host.h"
#include "frontend/base/output_commands.h"
#include "frontend/base/pacer.h"
#include "frontend/keys/key_router.h"
#include "frontend/platform/host_clock.h"
#include "frontend/player/frame_cache.h"
#include "frontend/player/player.h"
#include "pc/screen.h"

namespace host::player {

class RealTimeHost : public ComposedHost {
 public:
  RealTimeHost(const PlayerSettings& settings, FrameCache::Compare compare);

  void Attached(pc::KeyboardInput& keyboard, const pc::Screen& screen) override;
  void Idle(std::uint64_t deadlineNs) final;
  void Retrace(const pc::Screen& screen) final;

  Player& player() { return player_; }
  const Player& player() const { return player_; }

 protected:
  // While a part holds the PC, the front end's events are waited for this
  // long at a time, so that a signal ends the run promptly.
  static constexpr std::uint64_t kHeldWaitNs = 50'000'000;
  // How often the fast-forward to --start-at looks at the front end's events.
  static constexpr std::uint64_t kUnseenLookNs = 50'000'000;

  // --- What the front end does ---
  // The host's clock, which the PC is paced against: the monotonic clock (a
  // test's host runs its own).
  virtual std::uint64_t Now() const { return MonotonicNs(); }
  // The paced wait: until host time `untilNs`, or less (an event came).
  virtual void Sleep(std::uint64_t untilNs) = 0;
  // Held: waits for the front end's events until `untilNs` at most.
  virtual void WaitHeld(std::uint64_t untilNs) = 0;
  // At the top of every pass of the paced wait: events, without waiting.
  virtual void Look() {}
  // After the held check on every pass of the paced wait: the front end's
  // own timing (a presentation on the display's refresh). `nowNs` may be read
  // again; returns the latest host time to wake up at for it.
  virtual std::uint64_t Pass(std::uint64_t& /*nowNs*/) {
    return std::numeric_limits<std::uint64_t>::max();
  }
  // The fast-forward: every kUnseenLookNs, events without waiting and its
  // progress.
  virtual void LookUnseen() {}
  // The player's state shows otherwise: paused, the speed, the end of the
  // fast-forward.
  virtual void PlayerChanged() {}
  // The PC is held from now on, and once a pass while it is, and no longer.
  virtual void HoldBegins() {}
  virtual void WhileHeld() {}
  virtual void HoldEnds() {}
  // At every retrace, after the parts: what the front end shows besides the
  // picture (a text screen).
  virtual void Retraced(const pc::Screen& /*screen*/) {}
  // Whether the front end shows a picture now (its window or its terminal is
  // there).
  virtual bool Showing() const { return true; }
  // A retrace in graphics mode, past --start-at, while Showing(): kept() has
  // taken the screen, and `change` is what moved.
  virtual void ShowPicture(FrameChange change) = 0;
  // The help and fullscreen keys.
  virtual void ToggleHelp() {}
  virtual void ToggleFullscreen() {}

  // --- What the front end may call ---
  // Routes a key event: a shortcut is carried out, a key for the PC goes to
  // the player.
  void HandleKey(keys::KeyEvent event);
  // The front end lost the keyboard: every key the PC holds goes up.
  void ReleaseKeys();
  // Takes and shows `screen`'s picture as a retrace would (a paused monitor
  // goes on showing graphics memory as it stands).
  void ShowScreen(const pc::Screen& screen);
  void SetOutputs(OutputCommands* outputs) { outputs_ = outputs; }
  FrameCache& kept() { return kept_; }
  const FrameCache& kept() const { return kept_; }
  Pacer& pacer() { return pacer_; }

 private:
  void IdleUnseen(std::uint64_t deadlineNs);
  // Carries out a shortcut; those held back in a burst once it has ended.
  void Act(keys::Shortcut shortcut);
  void ActWaiting();
  // Held by a part: the player while paused.
  bool Held() { return PartsHold(&pacer_); }
  void Paused();

  Player player_;
  Pacer pacer_;
  keys::KeyRouter keys_;
  FrameCache kept_;
  OutputCommands* outputs_ = nullptr;
  std::uint64_t nextUnseenLookNs_ = 0;  // when IdleUnseen next looks at events
  bool fastForwardShown_ = false;       // the fast-forward's progress shows
};

}  // namespace host::player
