// The program reads port 60h once a frame, so a key pressed and released
// within one wait of the program would never show there. Its release waits
// for the next wait, so even the fastest tap (a tool's) is seen as a press
// first, as a finger's always is. The window and the web page both send
// their keys through this.
#pragma once

#include <bitset>
#include <cstdint>
#include <vector>

#include "frontend/keys/keymap.h"
#include "pc/keyboard.h"

namespace host {

class TapHoldBack {
 public:
  // The program has run since the last wait: it has had its look at port 60h.
  void ProgramRan(pc::KeyboardInput& keyboard) {
    pressedInBatch_.reset();
    for (const KeyCode& key : heldReleases_) pc::ReleaseKey(keyboard, key.make, key.extended);
    heldReleases_.clear();
  }

  // The key with USB HID usage `usage`, the PC's `key`, goes down or up.
  void Send(pc::KeyboardInput& keyboard, std::uint16_t usage, KeyCode key, bool pressed) {
    const std::size_t bit = usage & 0xFFu;
    if (pressed) {
      pressedInBatch_.set(bit);
      pc::PressKey(keyboard, key.make, key.extended);
    } else if (pressedInBatch_.test(bit)) {
      heldReleases_.push_back(key);
    } else {
      pc::ReleaseKey(keyboard, key.make, key.extended);
    }
  }

 private:
  std::bitset<256> pressedInBatch_;  // keys pressed during this wait
  std::vector<KeyCode> heldReleases_;
};

}  // namespace host
