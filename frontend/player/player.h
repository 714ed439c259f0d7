// The player: pause, frame step, speed, restart and the start at a later
// frame, the same in every front end that shows the PC in real time. It is a
// part, so it acts only through the hooks a host calls and the requests it
// answers with (part.h): it holds the PC inside Idle while paused, sets the
// pacer's rate for the speed, and asks for a restart. The PC never learns of
// it: its virtual clock always sees 70.086 Hz refreshes, only the host's
// clock runs them faster or slower.
//
// How a front end plugs it in:
// - Add it to the host's parts; call its commands (TogglePause, Step,
//   Slower, Faster, Restart) from the host's shortcut keys.
// - Hand it every key meant for the PC (Key): it passes them on, holding a
//   quick tap's release back until the program has looked at its port, and
//   keeps them while the PC is paused or running unseen, to hand them over in
//   order, one press a refresh, once the PC runs again. However many come, at
//   most 15 presses wait (key_flood.h), and the keys that end the flight
//   are never dropped: during the fast-forward they go to the PC at once, and
//   where the presses ahead of one would hold it back more than a tenth of a
//   second (seven at 1x, fewer at a slow speed) they all go with it.
// - In its Idle, while Unseen() is true, return without waiting on the clock
//   (the frames before --start-at run at full speed); in its Retrace, show
//   nothing while Unseen() is true. The first picture shown is frame N.
// - Show State(): paused, the speed, the fast-forward's progress, and the
//   latest note ("Paused", "Resumed", "Speed 1/2x", "Restart").
// - A pause during the fast-forward holds it where it is, as during the
//   flight; a step then runs it on to the start frame.
//
// A step is one refresh: the PC runs to its next vertical retrace and is
// held again. Frames are counted as the screen shows them: frame N is shown
// from the retrace after its block move on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "frontend/base/part.h"
#include "frontend/keys/key_flood.h"
#include "frontend/keys/keymap.h"
#include "frontend/keys/tap_hold.h"
#include "frontend/player/player_settings.h"
#include "frontend/player/speed.h"

namespace host::player {

// What a front end shows of the player.
struct PlayerState {
  bool paused = false;
  std::size_t speed = kRealTime;  // an index in kSpeeds
  bool fastForward = false;       // running unseen towards startAt
  std::uint64_t frame = 0;        // the frame the screen shows (0: none yet)
  std::uint64_t startAt = 1;
  // The latest note, and a number that grows with each new one (0: none yet),
  // so that a front end shows each note once.
  std::string note;
  std::uint64_t noteSerial = 0;
};

class Player : public Part {
 public:
  // The note said once a flood of keys has been cut short.
  static constexpr const char* kKeysDropped = "Keys dropped: typed faster than the PC takes them";

  explicit Player(const PlayerSettings& settings);

  // The commands of the player's keys.
  void TogglePause();
  // One refresh while paused; pauses when running.
  void Step();
  void Slower();
  void Faster();
  // Boots a fresh PC at the next wait (with the pause as it stands).
  void Restart();
  // For a front end whose controls say what they want rather than press a
  // key (the page's): pause or run, a speed by its index in kSpeeds
  // (clamped), and the start frame before the first boot.
  void SetPaused(bool paused);
  void SetSpeed(std::size_t speed);
  void SetStartAt(std::uint64_t frame) {
    startAt_ = frame > kMaxStartAt ? kMaxStartAt : frame > 1 ? frame : 1;
  }
  // The furthest start frame: 2^53, which a double (the page's numbers) holds exactly.
  static constexpr std::uint64_t kMaxStartAt = std::uint64_t{1} << 53u;

  // A key for the PC goes down (again, for a typematic repeat) or up.
  void Key(keys::KeyCode code, bool pressed);

  // The frames before the start frame run: show nothing, wait for nothing.
  bool Unseen() const { return startAt_ > 1 && shown_ < startAt_; }
  bool paused() const { return paused_; }
  std::size_t speed() const { return speed_; }
  std::uint64_t startAt() const { return startAt_; }
  PlayerState State() const;

  void Started(pc::KeyboardInput& keyboard, const pc::Screen& screen) override;
  Result<Request> Presented(std::uint64_t frame, const pc::Screen& screen) override;
  void Retrace(const pc::Screen& screen) override;
  Result<Request> Idle(Pacer* pacer) override;
  bool ReadsPixels() const override { return false; }

 private:
  struct KeptKey {
    keys::KeyCode code;
    bool pressed;
    bool ending;  // a press that ends the flight
  };

  // During the fast-forward only a pause asked for there holds it; one from
  // the start (--paused) takes hold at the start frame.
  bool Holds() const { return paused_ && steps_ == 0 && (Unseen() ? holdsUnseen_ : shown_ >= 1); }
  bool Keeps() const { return paused_ || Unseen() || keptFirst_ < kept_.size(); }
  // The first call in a wait after the program ran: the releases held back
  // go out.
  void NewWait();
  void Send(keys::KeyCode code, bool pressed, bool ending = false);
  // A key that passed the flood's bound, kept or sent.
  void Accept(keys::KeyCode code, bool pressed);
  std::size_t PendingPresses() const { return keptPresses_ + taps_.WaitingPresses(); }
  // The presses ahead of an ending key would hold it back too long at this speed.
  bool TooLateFor(std::size_t pressesAhead) const;
  // The kept keys up to the next press; true when a press went.
  bool HandOverKept();
  void Say(std::string note);
  // Once the fast-forward has run a moment: a warning when the rest of it
  // would take more than a minute at its pace, else nothing.
  std::string EstimateFastForward();

  bool paused_;
  bool holdsUnseen_ = false;  // paused during the fast-forward, which waits
  std::size_t speed_;
  std::uint64_t startAt_;
  bool rateChanged_ = true;  // the pacer is to be given the speed
  bool restart_ = false;
  bool booted_ = false;
  std::uint64_t steps_ = 0;      // refreshes still to run while paused
  std::uint64_t presented_ = 0;  // frames presented since the boot
  std::uint64_t shown_ = 0;      // frames presented at the last retrace
  bool programRan_ = false;      // a retrace has ended a wait since the last
  bool handedOver_ = false;      // a kept press was handed over in this wait
  pc::KeyboardInput* keyboard_ = nullptr;
  keys::TapHoldBack taps_;
  // The keys kept, from kept_[keptFirst_] on (emptied once all went).
  std::vector<KeptKey> kept_;
  std::size_t keptFirst_ = 0;
  std::size_t keptPresses_ = 0;  // presses among the kept keys
  std::size_t keptEnding_ = 0;   // ending presses among them
  keys::KeyFlood flood_;
  std::vector<keys::PcKey> arrivals_;
  std::string note_;
  std::uint64_t noteSerial_ = 0;
  // The fast-forward's pace, measured at its start for the warning that it
  // takes long (host clock, frames presented).
  std::uint64_t fastSinceNs_ = 0;
  std::uint64_t fastSinceFrame_ = 0;
  bool fastEstimated_ = false;
};

}  // namespace host::player
