#include "frontend/keys/key_flood.h"

namespace host::keys {
namespace {

constexpr std::uint8_t kEscMake = 0x01;
constexpr std::uint8_t kCtrlMake = 0x1D;
constexpr std::uint8_t kCMake = 0x2E;
constexpr std::uint8_t kBreakMake = 0x46;  // E0 46, Pause

bool Modifier(KeyCode code) {
  switch (code.make) {
    case 0x1D:  // Ctrl, left and (E0) right
    case 0x38:  // Alt, left and (E0) right
      return true;
    case 0x2A:  // Shift, left and right
    case 0x36:
      return !code.extended;
    default:
      return false;
  }
}

}  // namespace

bool KeyFlood::Ending(KeyCode code) const {
  if (code == KeyCode{kEscMake, false}) return true;
  const bool ctrl = down_.test(kCtrlMake) || down_.test(0x80u | kCtrlMake) ||
                    heldBack_.test(kCtrlMake) || heldBack_.test(0x80u | kCtrlMake);
  return ctrl && (code == KeyCode{kCMake, false} || code == KeyCode{kBreakMake, true});
}

void KeyFlood::Queue(KeyCode code, bool pressed, std::vector<PcKey>& queue) {
  down_.set(Id(code), pressed);
  queue.push_back({code, pressed});
}

void KeyFlood::Drop() {
  flooded_ = true;
  ++dropped_;
}

void KeyFlood::Arrive(KeyCode code, bool pressed, std::size_t pendingPresses,
                      std::vector<PcKey>& queue) {
  const std::size_t id = Id(code);
  if (!pressed) {
    if (heldBack_.test(id)) {
      heldBack_.reset(id);  // pressed and released within the flood: never queued
    } else if (down_.test(id)) {
      Queue(code, false, queue);
    }
    // Else its press was dropped, and so is the release.
    return;
  }
  const bool room = pendingPresses + heldBack_.count() < kMaxPending;
  if (Modifier(code)) {
    if (room && heldBack_.none()) {
      Queue(code, true, queue);
    } else if (!down_.test(id)) {
      heldBack_.set(id);
    } else {
      Drop();  // a repeat of a modifier already down
    }
    return;
  }
  if (room) {
    for (std::size_t held = 0; held < heldBack_.size(); ++held) {
      if (!heldBack_.test(held)) continue;
      Queue({static_cast<std::uint8_t>(held & 0x7Fu), held >= 0x80u}, true, queue);
    }
    heldBack_.reset();
    Queue(code, true, queue);
    return;
  }
  if (Ending(code) && endingBeyond_ < kMaxEndingBeyond) {
    ++endingBeyond_;
    for (std::size_t held = 0; held < heldBack_.size(); ++held) {
      if (!heldBack_.test(held)) continue;
      Queue({static_cast<std::uint8_t>(held & 0x7Fu), held >= 0x80u}, true, queue);
    }
    heldBack_.reset();
    Queue(code, true, queue);
    return;
  }
  Drop();
}

bool KeyFlood::TakeNote() {
  if (!flooded_ || noted_) return false;
  noted_ = true;
  return true;
}

void KeyFlood::Drained() {
  if (!heldBack_.none()) return;  // modifiers still held back: the flood goes on
  flooded_ = false;
  noted_ = false;
  endingBeyond_ = 0;
}

}  // namespace host::keys
