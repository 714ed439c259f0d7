// The program reads port 60h once a frame, so a key pressed and released
// within one wait of the program would never show there. Its release waits
// for the next wait, so even the fastest tap (a tool's) is seen as a press
// first, as a finger's always is. The window and the web page both send
// their keys through this.
#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "frontend/keys/keymap.h"
#include "pc/keyboard.h"

namespace host::keys {

class TapHoldBack {
 public:
  // The program has run since the last wait: it has had its look at port 60h.
  // What waited goes out now, in order, up to a release that must wait again.
  // With `toEnding`, everything up to the first press that ends the flight
  // goes at once, so that it is not a press a refresh behind the others.
  void ProgramRan(pc::KeyboardInput& keyboard, bool toEnding = false) {
    pressedInBatch_.reset();
    std::vector<Event> waiting;
    waiting.swap(waiting_);
    waitingPresses_ = 0;
    std::size_t i = 0;
    if (toEnding && PressesBeforeEnding(waiting)) {
      for (; i < waiting.size(); ++i) {
        const Event& event = waiting[i];
        if (event.pressed) {
          pressedInBatch_.set(event.usage & 0xFFu);
          pc::PressKey(keyboard, event.key.make, event.key.extended);
        } else {
          pc::ReleaseKey(keyboard, event.key.make, event.key.extended);
        }
        if (event.ending) {
          ++i;
          break;
        }
      }
    }
    for (; i < waiting.size(); ++i) {
      const Event& event = waiting[i];
      Send(keyboard, event.usage, event.key, event.pressed, event.ending);
    }
  }

  // The key with USB HID usage `usage`, the PC's `key`, goes down or up;
  // `ending`: a press that ends the flight (Esc, Ctrl+C, Ctrl+Break).
  // Events keep their order: once a release waits, so does everything after
  // it (a Ctrl released, then Esc pressed, must not reach the PC as Ctrl+Esc).
  void Send(pc::KeyboardInput& keyboard, std::uint16_t usage, KeyCode key, bool pressed,
            bool ending = false) {
    const std::size_t bit = usage & 0xFFu;
    if (!waiting_.empty() || (!pressed && pressedInBatch_.test(bit))) {
      waiting_.push_back({usage, key, pressed, ending});
      if (pressed) ++waitingPresses_;
    } else if (pressed) {
      pressedInBatch_.set(bit);
      pc::PressKey(keyboard, key.make, key.extended);
    } else {
      pc::ReleaseKey(keyboard, key.make, key.extended);
    }
  }

  // Presses waiting for a later wait.
  std::size_t WaitingPresses() const { return waitingPresses_; }
  // How many presses wait ahead of the first one that ends the flight, if one waits.
  std::optional<std::size_t> PressesBeforeEnding() const { return PressesBeforeEnding(waiting_); }

 private:
  struct Event {
    std::uint16_t usage;
    KeyCode key;
    bool pressed;
    bool ending;
  };
  static std::optional<std::size_t> PressesBeforeEnding(const std::vector<Event>& events) {
    std::size_t presses = 0;
    for (const Event& event : events) {
      if (event.ending) return presses;
      if (event.pressed) ++presses;
    }
    return std::nullopt;
  }
  std::bitset<256> pressedInBatch_;  // keys pressed during this wait
  std::vector<Event> waiting_;       // events held for the next wait, in order
  std::size_t waitingPresses_ = 0;   // the presses among them
};

}  // namespace host::keys
