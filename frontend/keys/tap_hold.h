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
  // What waited goes out now, in order, up to a release that must wait again.
  void ProgramRan(pc::KeyboardInput& keyboard) {
    pressedInBatch_.reset();
    std::vector<Event> waiting;
    waiting.swap(waiting_);
    for (const Event& event : waiting) Send(keyboard, event.usage, event.key, event.pressed);
  }

  // The key with USB HID usage `usage`, the PC's `key`, goes down or up.
  // Events keep their order: once a release waits, so does everything after
  // it (a Ctrl released, then Esc pressed, must not reach the PC as Ctrl+Esc).
  void Send(pc::KeyboardInput& keyboard, std::uint16_t usage, KeyCode key, bool pressed) {
    const std::size_t bit = usage & 0xFFu;
    if (!waiting_.empty() || (!pressed && pressedInBatch_.test(bit))) {
      waiting_.push_back({usage, key, pressed});
    } else if (pressed) {
      pressedInBatch_.set(bit);
      pc::PressKey(keyboard, key.make, key.extended);
    } else {
      pc::ReleaseKey(keyboard, key.make, key.extended);
    }
  }

 private:
  struct Event {
    std::uint16_t usage;
    KeyCode key;
    bool pressed;
  };
  std::bitset<256> pressedInBatch_;  // keys pressed during this wait
  std::vector<Event> waiting_;       // events held for the next wait, in order
};

}  // namespace host
