// What keeps a flood of keys (a paste into a terminal, a tool typing as fast
// as it can) from burying the keys that end the flight. Keys reach the PC at
// most one press a refresh, so however many arrive, only as many keystrokes
// as the PC's BIOS ring holds (15) wait for it, with their releases; the rest
// are dropped, and the front end says so once per flood.
//
// The keys that end the flight are never dropped: Esc, and C or Break with
// Ctrl held (Ctrl+C, Ctrl+Break). A modifier pressed while the queue is full
// is held back, not queued, and goes in front of such a key should one come,
// so that Ctrl+C still reaches the PC as Ctrl+C. Everything here is bounded:
// beyond the 15 presses at most kMaxEndingBeyond ending presses and the held
// modifiers, and releases only of keys whose press was queued.
#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "frontend/keys/key_router.h"
#include "frontend/keys/keymap.h"

namespace host::keys {

class KeyFlood {
 public:
  static constexpr std::size_t kMaxPending = 15;      // keystrokes, as the BIOS ring
  static constexpr std::size_t kMaxEndingBeyond = 4;  // ending presses past the bound

  // A key for the PC arrives while `pendingPresses` presses wait for it.
  // Appends what is to be queued (none when the key is dropped; held-back
  // modifiers before an ending key).
  void Arrive(KeyCode code, bool pressed, std::size_t pendingPresses, std::vector<PcKey>& queue);

  // Esc, or C or Break with Ctrl held as the queue leaves it.
  bool Ending(KeyCode code) const;
  // True once for each flood that dropped keys: time for the note.
  bool TakeNote();
  // Nothing waits any more: the flood, if any, is over.
  void Drained();
  // A fresh PC: it holds no key.
  void Reset() { *this = KeyFlood{}; }
  std::uint64_t dropped() const { return dropped_; }

 private:
  static std::size_t Id(KeyCode code) { return (code.extended ? 0x80u : 0u) | (code.make & 0x7Fu); }
  void Queue(KeyCode code, bool pressed, std::vector<PcKey>& queue);
  void Drop();

  std::bitset<256> down_;      // down once everything queued has reached the PC
  std::bitset<256> heldBack_;  // modifiers pressed past the bound, not queued
  std::size_t endingBeyond_ = 0;
  bool flooded_ = false;
  bool noted_ = false;
  std::uint64_t dropped_ = 0;
};

}  // namespace host::keys
