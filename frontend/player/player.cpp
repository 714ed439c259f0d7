#include "frontend/player/player.h"

#include <optional>
#include <utility>

#include "frontend/base/pacer.h"
#include "frontend/platform/host_clock.h"

namespace host::player {
namespace {

// At most this many steps wait to be run.
constexpr std::uint64_t kMaxSteps = 1'000;
// One refresh of the VGA in ns of the PC's clock, rounded up.
constexpr std::uint64_t kRefreshNs = 14'268'000;
// An ending key waits at most this long behind the presses ahead of it.
constexpr std::uint64_t kEndingWaitNs = 100'000'000;
// The fast-forward's pace is measured over this long at its start; a
// fast-forward that would take longer than kLongFastForwardS gets a warning.
constexpr std::uint64_t kPaceSampleNs = 250'000'000;
constexpr std::uint64_t kLongFastForwardS = 60;

// "3 min 20 s", "2 h 05 min", "41 days".
std::string Duration(std::uint64_t seconds) {
  if (seconds < 3'600) {
    return std::to_string(seconds / 60) + " min " + std::to_string(seconds % 60) + " s";
  }
  if (seconds < std::uint64_t{86'400} * 2) {
    const std::uint64_t minutes = seconds / 60 % 60;
    return std::to_string(seconds / 3'600) + " h " + (minutes < 10 ? "0" : "") +
           std::to_string(minutes) + " min";
  }
  constexpr std::uint64_t kYear = std::uint64_t{86'400} * 365;
  if (seconds < kYear * 2) return std::to_string(seconds / 86'400) + " days";
  return std::to_string(seconds / kYear) + " years";
}

// A key's own bit for the tap hold-back: set-1 make codes are below 80h,
// with or without the E0h prefix.
std::uint16_t KeyId(keys::KeyCode code) {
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
  holdsUnseen_ = paused_ && Unseen();
  // The fast-forward's pace is measured again from the resume.
  if (!paused_ && Unseen() && !fastEstimated_) fastSinceNs_ = 0;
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

void Player::Send(keys::KeyCode code, bool pressed, bool ending) {
  taps_.Send(*keyboard_, KeyId(code), code, pressed, ending);
}

bool Player::TooLateFor(std::size_t pressesAhead) const {
  if (Unseen()) return false;  // unseen refreshes take no time
  const Speed& speed = kSpeeds[speed_];
  return pressesAhead * kRefreshNs * speed.hostNs / speed.virtualNs > kEndingWaitNs;
}

void Player::NewWait() {
  if (!programRan_ || keyboard_ == nullptr) return;
  programRan_ = false;
  handedOver_ = false;
  const std::optional<std::size_t> ahead = taps_.PressesBeforeEnding();
  taps_.ProgramRan(*keyboard_, ahead && TooLateFor(*ahead));
  if (PendingPresses() == 0) flood_.Drained();
}

void Player::Key(keys::KeyCode code, bool pressed) {
  if (keyboard_ == nullptr) return;
  NewWait();  // keys come while the PC waits
  if (Keeps() && pressed) {
    // A typematic repeat of a key already down among the kept ones adds
    // nothing a paused PC could use.
    for (std::size_t i = kept_.size(); i > keptFirst_; --i) {
      const KeptKey& key = kept_[i - 1];
      if (key.code != code) continue;
      if (key.pressed) return;
      break;
    }
  }
  arrivals_.clear();
  flood_.Arrive(code, pressed, PendingPresses(), arrivals_);
  if (flood_.TakeNote()) Say(kKeysDropped);
  for (const keys::PcKey& key : arrivals_) Accept(key.code, key.pressed);
}

void Player::Accept(keys::KeyCode code, bool pressed) {
  const bool ending = pressed && flood_.Ending(code);
  if (!Keeps()) {
    Send(code, pressed, ending);
    return;
  }
  kept_.push_back({code, pressed, ending});
  if (pressed) ++keptPresses_;
  if (ending) ++keptEnding_;
}

bool Player::HandOverKept() {
  // One press a wait, so that each is seen at the keyboard port for a frame
  // of its own; the releases before the next press go with it. An ending
  // key that would wait too long behind the others takes them all with it.
  std::size_t ahead = 0;
  bool late = false;
  if (keptEnding_ > 0) {
    for (std::size_t i = keptFirst_; i < kept_.size() && !kept_[i].ending; ++i) {
      if (kept_[i].pressed) ++ahead;
    }
    late = TooLateFor(ahead);
  }
  bool pressed = false;
  bool ended = false;
  while (keptFirst_ < kept_.size() && (late ? !ended : !pressed)) {
    const KeptKey key = kept_[keptFirst_++];
    Send(key.code, key.pressed, key.ending);
    pressed = key.pressed;
    if (key.pressed) --keptPresses_;
    if (key.ending) {
      --keptEnding_;
      ended = true;
    }
  }
  if (keptFirst_ == kept_.size()) {
    kept_.clear();
    keptFirst_ = 0;
  }
  if (PendingPresses() == 0) flood_.Drained();
  return pressed;
}

void Player::Started(pc::KeyboardInput& keyboard, const pc::Screen& /*screen*/) {
  keyboard_ = &keyboard;
  // Keys kept for the PC that went are not the new one's.
  kept_.clear();
  keptFirst_ = 0;
  keptPresses_ = 0;
  keptEnding_ = 0;
  flood_.Reset();
  taps_ = keys::TapHoldBack{};
  steps_ = 0;
  presented_ = 0;
  shown_ = 0;
  programRan_ = false;
  handedOver_ = false;
  rateChanged_ = true;  // the host's clock starts again with the new PC
  restart_ = false;
  if (booted_) startAt_ = 1;  // a restart shows the flight from its start
  fastSinceNs_ = 0;
  holdsUnseen_ = false;
  booted_ = true;
}

Result<Request> Player::Presented(std::uint64_t frame, const pc::Screen& /*screen*/) {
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

std::string Player::EstimateFastForward() {
  const std::uint64_t now = MonotonicNs();
  if (fastSinceNs_ == 0) {
    fastSinceNs_ = now;
    fastSinceFrame_ = presented_;
    return {};
  }
  const std::uint64_t elapsed = now - fastSinceNs_;
  if (elapsed < kPaceSampleNs || presented_ <= fastSinceFrame_) return {};
  fastEstimated_ = true;
  const double rate =
      static_cast<double>(presented_ - fastSinceFrame_) * 1e9 / static_cast<double>(elapsed);
  const std::uint64_t left = startAt_ > presented_ ? startAt_ - presented_ : 0;
  const double seconds = static_cast<double>(left) / rate;
  if (seconds <= static_cast<double>(kLongFastForwardS)) return {};
  return "start frame " + std::to_string(startAt_) + ": the fast-forward takes about " +
         Duration(static_cast<std::uint64_t>(seconds)) + " here (" +
         std::to_string(static_cast<std::uint64_t>(rate)) +
         " frames a second); Esc ends the flight meanwhile";
}

Result<Request> Player::Idle(Pacer* pacer) {
  if (Unseen() && !fastEstimated_) {
    if (std::string warning = EstimateFastForward(); !warning.empty()) {
      return Request::Note(std::move(warning));
    }
  }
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
  // During the fast-forward only the keys that end the flight go, as they
  // would during the flight, and the keys before them.
  const bool handOver = Unseen() ? keptEnding_ > 0 : (!paused_ || steps_ > 0);
  if (!handedOver_ && handOver && keyboard_ != nullptr) handedOver_ = HandOverKept();
  return {};
}

}  // namespace host::player
