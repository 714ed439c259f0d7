#include "frontend/player/player.h"

#include <utility>

#include "frontend/base/pacer.h"

namespace host {
namespace {

// At most this many steps wait to be run.
constexpr std::uint64_t kMaxSteps = 1'000;

// A key's own bit for the tap hold-back: set-1 make codes are below 80h,
// with or without the E0h prefix.
std::uint16_t KeyId(KeyCode code) {
  return static_cast<std::uint16_t>((code.extended ? 0x80u : 0u) | (code.make & 0x7Fu));
}

}  // namespace

Player::Player(const PlayerSettings& settings)
    : paused_(settings.paused),
      speed_(settings.speed < kSpeeds.size() ? settings.speed : kRealTime),
      startAt_(settings.startAt) {}

void Player::Say(std::string note) {
  note_ = std::move(note);
  ++noteSerial_;
}

void Player::TogglePause() {
  paused_ = !paused_;
  steps_ = 0;
  Say(paused_ ? "Paused" : "Resumed");
}

void Player::Step() {
  if (!paused_) {
    TogglePause();
    return;
  }
  if (steps_ < kMaxSteps) ++steps_;
}

void Player::Slower() {
  if (speed_ > 0) {
    --speed_;
    rateChanged_ = true;
  }
  Say(std::string("Speed ") + kSpeeds[speed_].name);
}

void Player::Faster() {
  if (speed_ + 1 < kSpeeds.size()) {
    ++speed_;
    rateChanged_ = true;
  }
  Say(std::string("Speed ") + kSpeeds[speed_].name);
}

void Player::SetPaused(bool paused) {
  if (paused != paused_) TogglePause();
}

void Player::SetSpeed(std::size_t speed) {
  speed = speed < kSpeeds.size() ? speed : kSpeeds.size() - 1;
  if (speed == speed_) return;
  speed_ = speed;
  rateChanged_ = true;
  Say(std::string("Speed ") + kSpeeds[speed_].name);
}

void Player::Restart() {
  restart_ = true;
  Say("Restart");
}

PlayerState Player::State() const {
  PlayerState state;
  state.paused = paused_;
  state.speed = speed_;
  state.fastForward = Unseen();
  state.frame = shown_;
  state.startAt = startAt_;
  state.note = note_;
  state.noteSerial = noteSerial_;
  return state;
}

void Player::Send(KeyCode code, bool pressed) {
  taps_.Send(*keyboard_, KeyId(code), code, pressed);
}

void Player::NewWait() {
  if (!programRan_ || keyboard_ == nullptr) return;
  programRan_ = false;
  handedOver_ = false;
  taps_.ProgramRan(*keyboard_);
}

void Player::Key(KeyCode code, bool pressed) {
  if (keyboard_ == nullptr) return;
  NewWait();  // keys come while the PC waits
  if (!Keeps()) {
    Send(code, pressed);
    return;
  }
  if (pressed) {
    // A typematic repeat of a key already down among the kept ones adds
    // nothing a paused PC could use.
    for (std::size_t i = kept_.size(); i > keptFirst_; --i) {
      const KeptKey& key = kept_[i - 1];
      if (key.code != code) continue;
      if (key.pressed) return;
      break;
    }
    if (kept_.size() - keptFirst_ >= kMaxKept) return;
  }
  kept_.push_back({code, pressed});
}

bool Player::HandOverKept() {
  // One press a wait, so that each is seen at the keyboard port for a frame
  // of its own; the releases before the next press go with it.
  bool pressed = false;
  while (keptFirst_ < kept_.size() && !pressed) {
    const KeptKey key = kept_[keptFirst_++];
    Send(key.code, key.pressed);
    pressed = key.pressed;
  }
  if (keptFirst_ == kept_.size()) {
    kept_.clear();
    keptFirst_ = 0;
  }
  return pressed;
}

void Player::Started(pc::KeyboardInput& keyboard, const pc::Screen& /*screen*/) {
  keyboard_ = &keyboard;
  // Keys kept for the PC that went are not the new one's.
  kept_.clear();
  keptFirst_ = 0;
  taps_ = TapHoldBack{};
  steps_ = 0;
  presented_ = 0;
  shown_ = 0;
  programRan_ = false;
  handedOver_ = false;
  rateChanged_ = true;  // the host's clock starts again with the new PC
  restart_ = false;
  if (booted_) startAt_ = 1;  // a restart shows the flight from its start
  booted_ = true;
}

Request Player::Presented(std::uint64_t frame, const pc::Screen& /*screen*/) {
  presented_ = frame;
  return {};
}

void Player::Retrace(const pc::Screen& /*screen*/) {
  // A step is used up by the refresh it let through.
  const bool stepping = paused_ && steps_ > 0 && !Unseen() && shown_ >= 1;
  shown_ = presented_;
  programRan_ = true;
  if (stepping) --steps_;
}

Request Player::Idle(Pacer* pacer) {
  if (restart_) {
    restart_ = false;
    return Request::Restart();
  }
  if (pacer != nullptr && rateChanged_) {
    pacer->SetRate(kSpeeds[speed_].virtualNs, kSpeeds[speed_].hostNs);
    rateChanged_ = false;
  }
  NewWait();
  if (Holds()) return Request::Hold();
  if (!handedOver_ && !Unseen() && (!paused_ || steps_ > 0) && keyboard_ != nullptr) {
    handedOver_ = HandOverKept();
  }
  return {};
}

}  // namespace host
