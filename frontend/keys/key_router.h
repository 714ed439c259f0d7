// What a real-time front end (the window, the terminal, the page) does with a
// key event: a host shortcut, or a key for the PC.
// Events name keys by USB HID usage, which is what SDL scancodes are.
//
// Host shortcuts never reach the PC, neither the press, its repeats nor its
// release, and in a burst of keys (a paste, a tool typing) each acts once: F1 (help), Alt+Enter
// (fullscreen), Alt+Pause or Ctrl+F8 (pause), Ctrl+F9 (step), Ctrl+F11 and Ctrl+F12 (slower,
// faster), Ctrl+F2 (restart), Ctrl+F5 (screenshot), Ctrl+F7 (recording). The modifiers themselves
// do reach the PC, as on a real keyboard. Every other key the PC has becomes its set-1 make code on
// a press and on each typematic repeat, and its break code on the release.
#pragma once

#include <bitset>
#include <cstdint>
#include <optional>
#include <vector>

#include "frontend/keys/keymap.h"

namespace host::keys {

enum class Shortcut {
  kNone,
  kHelp,
  kFullscreen,
  kPause,
  kStep,
  kSlower,
  kFaster,
  kRestart,
  kScreenshot,
  kRecording,
};

struct KeyEvent {
  std::uint16_t usage = 0;
  bool pressed = true;  // false: released; a typematic repeat is one more press
  bool ctrl = false;
  bool alt = false;
  // When it arrived on the host's monotonic clock; 0: unknown (never part of
  // a burst, see KeyRouter).
  std::uint64_t timeNs = 0;
};

struct PcKey {
  KeyCode code;
  bool pressed;
  bool operator==(const PcKey&) const = default;
};

struct KeyRoute {
  Shortcut shortcut = Shortcut::kNone;
  std::optional<PcKey> pc;  // what the keyboard controller sends, if anything
};

class KeyRouter {
 public:
  // Keys closer together than this are one burst: a person's fastest
  // deliberate presses, and a terminal's key repeat (at most 30 a second),
  // are further apart; a paste, a tool's typing, or keys read together after
  // a stall are not. In a burst a shortcut acts at once the first time; its
  // repeats wait for the burst to end and then act in turn, unless the
  // burst had more than kSmallBurst presses: a flood, where each acts once.
  static constexpr std::uint64_t kBurstGapNs = 20'000'000;
  static constexpr std::size_t kSmallBurst = 8;

  KeyRoute Route(const KeyEvent& event);
  // The shortcuts held back in a burst that has ended by `nowNs` and was no
  // flood, in order; empty otherwise.
  std::vector<Shortcut> Due(std::uint64_t nowNs);
  // The window lost the keyboard: releases of every key the PC holds down, so
  // that none stays stuck (an Alt of Alt+Tab, say).
  std::vector<PcKey> ReleaseAll();

 private:
  std::bitset<256> heldByPc_;
  std::bitset<256> shortcutHeld_;
  std::uint64_t lastEventNs_ = 0;
  std::size_t burstPresses_ = 0;
  std::bitset<16> actedInBurst_;   // shortcuts that acted in the current burst
  std::vector<Shortcut> waiting_;  // their repeats, at most kSmallBurst
};

}  // namespace host::keys
